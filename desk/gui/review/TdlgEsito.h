#pragma once
// "Esito verifica": the outcome of the check of one document, with its building
// and unit incoherences. Works inside the packages window's outcome session, which its
// "Salva" saves.

#include <QDialog>
#include <functional>

#include "desk/core/context/DeskContext.h"
#include "desk/core/review/OutcomeSession.h"
#include "desk/core/review/ReferenceList.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QVBoxLayout;

namespace pelorin {

class ArchiveListModel;
class EditableTables;
class FieldPresentation;

class TdlgEsito : public QDialog {
  Q_OBJECT
 public:
  TdlgEsito(DeskContext& ctx, QWidget* parent, OutcomeSession& session);

  // Runs an incoherence editor; tests replace it to play the editor's part.
  using EditorRunner = std::function<bool(IncoherenceKind, IncoherenceRow&)>;
  void setEditorRunner(EditorRunner runner) { runEditor_ = std::move(runner); }

  void setOutcome(const QString& esito);
  void addRow(IncoherenceKind kind);
  void editRow(IncoherenceKind kind);
  void deleteRow(IncoherenceKind kind);
  // "Salva".
  void save();

  const ReferenceList& references() const { return references_; }
  QTableView* list(IncoherenceKind kind) const;
  QGroupBox* coherentBox() const { return boxDC_; }
  QGroupBox* incoherentBox() const { return boxDI_; }
  QCheckBox* sendTick() const { return invia_; }

 public slots:
  void reject() override;

 private:
  QWidget* buildIncoherenceList(IncoherenceKind kind, QWidget* parent);
  // Its buttons ("Modifica" returned), its rows, its grid.
  QPushButton* buildIncoherenceBar(IncoherenceKind kind, QWidget* part, QVBoxLayout* layout);
  ArchiveListModel* buildIncoherenceModel(IncoherenceKind kind);
  QTableView* buildIncoherenceView(IncoherenceKind kind, ArchiveListModel* model, QWidget* part);
  void applyOutcomeRule();
  void readControls();
  void showControls();
  ArchiveListModel* listModel(IncoherenceKind kind) const;
  // The row the buttons act on: the current one, else the first.
  int currentRow(IncoherenceKind kind) const;
  void selectRow(IncoherenceKind kind, int row);
  bool runEditor(IncoherenceKind kind, IncoherenceRow& row);
  void tellSessionError();
  // The clerk's first change holds the document (once); false, told and closed, when refused.
  bool firstChange();
  // False, told, while the session's transaction is gone (its rows would be written outside it).
  bool rowsWritable();
  QList<IncoherenceRow> shownRows(IncoherenceKind kind) const;

  DeskContext& ctx_;
  OutcomeSession& session_;
  ReferenceList references_;
  EditorRunner runEditor_;
  EditableTables* edits_;
  QComboBox* esito_;
  QLineEdit* dataInvio_;
  QCheckBox* invia_;
  QGroupBox* boxDC_;
  QGroupBox* boxDI_;
  QRadioButton* coerenzaC_;
  QRadioButton* coerenzaD_;
  ArchiveListModel* fab_ = nullptr;
  ArchiveListModel* uiu_ = nullptr;
  QTableView* fabView_ = nullptr;
  QTableView* uiuView_ = nullptr;
};

}  // namespace pelorin
