#pragma once
// "Riferimenti catastali": picks one of the document's cadastral references.

#include <QDialog>

#include "desk/core/context/DeskContext.h"
#include "desk/core/review/ReferenceList.h"

class QTableView;
class QStandardItemModel;

namespace pelorin {

class TdlgRif : public QDialog {
  Q_OBJECT
 public:
  TdlgRif(DeskContext& ctx, QWidget* parent, const ReferenceList& references);

  // The chosen row of the list, -1 when none.
  int selectedRow() const;
  void selectRow(int row);
  // "Seleziona": ends with OK unless the list is empty.
  void choose();

 private:
  QTableView* view_;
  QStandardItemModel* model_;
};

}  // namespace pelorin
