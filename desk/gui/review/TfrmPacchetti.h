#pragma once
// "Pacchetti dati": the imported supplies, the documents and units of the selected
// one, the unit search, and every operation on a document or a unit.

#include <QDialog>

#include "desk/core/context/DeskContext.h"
#include "desk/core/review/PackagesModel.h"

class QPushButton;
class QTableView;
class QTabWidget;
class QLineEdit;
class QSpinBox;
class QRadioButton;

namespace pelorin {

class FieldPresentation;
class PackagesHeader;

class TfrmPacchetti : public QDialog {
  Q_OBJECT
 public:
  TfrmPacchetti(DeskContext& ctx, QWidget* parent = nullptr);

  PackagesModel& model() { return model_; }
  QTabWidget* pages() const { return pages_; }
  QTableView* suppliesList() const;
  QTableView* documentsList() const { return documentsView_; }
  QTableView* unitsList() const { return unitsView_; }
  QTableView* resultsList() const { return resultsView_; }

  // The operations of the side bars, for the current row of their list.
  void showDocumentPdf();
  void enterOutcome();
  void toggleSend();
  void printPendingList();
  void showUnitDetail();
  void printUnitList();
  void searchByReference();
  void searchByAddress();
  void openFoundUnit(int resultRow);

  int currentDocumentRow() const;
  int currentUnitRow() const;
  void selectDocumentRow(int row);
  void selectUnitRow(int row);

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  QWidget* buildDocumentsPage();
  QWidget* buildUnitsPage();
  void editByKeys(QTableView* view, QSqlTableModel* table, void (TfrmPacchetti::*select)(int),
                  int (TfrmPacchetti::*current)() const);
  QWidget* buildSearchPage();
  void prepareKeys(QPushButton* exit);
  bool onlySelectedSupply() const;
  // The lists' pending edits written, under the wait cursor: a write may wait its few
  // seconds on a document another desk holds. False when refused (told).
  bool postEdits();
  void openUnitDetail(qint64 idUiu);

  DeskContext& ctx_;
  PackagesModel model_;
  QTabWidget* pages_ = nullptr;
  QTableView* documentsView_ = nullptr;
  QTableView* unitsView_ = nullptr;
  QTableView* resultsView_ = nullptr;
  FieldPresentation* documentsShown_ = nullptr;
  FieldPresentation* unitsShown_ = nullptr;
  FieldPresentation* resultsShown_ = nullptr;
  PackagesHeader* header_ = nullptr;
  QLineEdit* srcSEZ_ = nullptr;
  QSpinBox* srcFGL_ = nullptr;
  QSpinBox* srcPART_ = nullptr;
  QSpinBox* srcDen_ = nullptr;
  QSpinBox* srcSUB_ = nullptr;
  QLineEdit* srcTOPONIMO_ = nullptr;
  QLineEdit* srcINDIRIZZO_ = nullptr;
  QRadioButton* searchAll_ = nullptr;
  QRadioButton* searchSupply_ = nullptr;
  std::pair<QPushButton*, QPushButton*> searchButtons_{};  // by reference, by address
};

}  // namespace pelorin
