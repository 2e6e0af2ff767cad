#pragma once
// The top of "Pacchetti dati": the list of the supplies read ("Elenco forniture", with
// "Lettura file" and the grid's keys), whose current row chooses the supply whose documents
// and units the window lists, and the detail of the chosen supply.

#include <QHash>
#include <QWidget>

#include <functional>

class QLabel;
class QTableView;

namespace pelorin {

struct DeskContext;
class PackagesModel;

class PackagesHeader : public QWidget {
  Q_OBJECT
 public:
  // `postEdits` writes the window's pending edits, as before any other action.
  PackagesHeader(DeskContext& ctx, PackagesModel& model, std::function<bool()> postEdits, QWidget* parent);

  QTableView* suppliesList() const { return suppliesView_; }
  // The supply's row made current in the list, without choosing it again.
  void selectSupplyRow(qint64 idPacchetto);
  // The detail shown again, of the current supply.
  void refresh();

 private:
  QWidget* buildSuppliesList();
  QWidget* buildDetail();
  // The supply of the list's current row chosen; one whose lists could not be read is not.
  void chooseSupplyAt(int row);

  DeskContext& ctx_;
  PackagesModel& model_;
  std::function<bool()> postEdits_;
  QTableView* suppliesView_ = nullptr;
  QHash<QString, QLabel*> detail_;
};

}  // namespace pelorin
