#pragma once
// "Dettaglio Unità Immobiliare Urbana": one unit's census data, its room polygons
// and its plan sheets, from which the plan viewer opens.

#include <QDialog>

#include "desk/core/context/DeskContext.h"
#include "desk/core/review/PlanFiles.h"
#include "desk/core/review/UnitDetail.h"

class QGroupBox;
class QLayout;
class QTableView;
class QSortFilterProxyModel;

namespace pelorin {

class TdlgUIU : public QDialog {
  Q_OBJECT
 public:
  // `supplyFolder` is the current supply's folder, where every listed sheet's plan
  // is looked for.
  TdlgUIU(DeskContext& ctx, QWidget* parent, qint64 idUiu, const QString& supplyFolder);
  ~TdlgUIU() override;

  UnitDetail& detail() { return detail_; }
  QTableView* polygonsView() const { return polygonsView_; }
  QTableView* sheetsView() const { return sheetsView_; }

  // "Visualizza ...": the plan of the current sheet in the viewer (nothing without sheets).
  void showPlan();
  // The viewer's copy for the current sheet, or why there is none (see preparePlanCopy).
  PlanCopy preparePlan();

 private:
  // The window's parts, top to bottom: the document, the unit's census data in two
  // columns of boxes, its room polygons beside its plan sheets, then "Chiudi".
  QLayout* documentPart();
  QLayout* censusPart();
  QGroupBox* classificationBox();
  QGroupBox* locationBox();
  QGroupBox* identifiersBox();
  QGroupBox* addressBox();
  QGroupBox* polygonsPart();
  QGroupBox* planSheetsPart();
  QLayout* closeButton();
  // The unit's field as text.
  QString field(const char* name) const;

  DeskContext& ctx_;
  QString supplyFolder_;
  UnitDetail detail_;
  QTableView* polygonsView_ = nullptr;
  QTableView* sheetsView_ = nullptr;
  QSortFilterProxyModel* sheetsSorted_ = nullptr;
};

}  // namespace pelorin
