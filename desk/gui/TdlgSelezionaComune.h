#pragma once
// The municipality picker: the COMUNI register by name, one column, search by typing.

#include <QDialog>
#include <QSqlDatabase>
#include <optional>

#include "desk/core/frame/ComuniList.h"
#include "desk/core/frame/MunicipalityPick.h"

class QTableView;

namespace pelorin {

class TdlgSelezionaComune : public QDialog {
  Q_OBJECT
 public:
  explicit TdlgSelezionaComune(QWidget* parent = nullptr);

  void setDatabase(const QSqlDatabase& db) { db_ = db; }

  // Shows the picker modally; nothing when it is left without "Seleziona". The row
  // it is left on stays its current row for the next showing.
  std::optional<MunicipalityPick> selectMunicipality();

  // The values of the current row (nothing when there is none).
  std::optional<MunicipalityPick> currentPick() const;
  // Moves to the first municipality whose name starts with `name` (any case).
  bool moveTo(const QString& name);
  // Reloads the register, keeping the current row.
  void refresh();

  QTableView* grid() const { return grid_; }

 private:
  QSqlDatabase db_;
  ComuniListModel* model_;
  QTableView* grid_;
  qint64 currentId_ = -1;
};

}  // namespace pelorin
