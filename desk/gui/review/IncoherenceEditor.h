#pragma once
// "Dichiarazione incoerente - Fabbricato": the editor of one incoherence row, shared by
// the building editor (TdlgIncFab) and the unit editor with its four reasons (TdlgIncUIU).

#include <QDialog>

#include "desk/core/context/DeskContext.h"
#include "desk/core/review/IncoherenceRows.h"
#include "desk/core/review/ReferenceList.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace pelorin {

class IncoherenceEditor : public QDialog {
  Q_OBJECT
 public:
  // Edits `row`, which is written only when the editor ends with "Salva".
  IncoherenceEditor(DeskContext& ctx, QWidget* parent, IncoherenceRow& row, const ReferenceList& references,
                    IncoherenceKind kind);

  // "Scegli da elenco": the only reference at once, else the picker.
  void chooseReference();
  // Takes the reference as the editors copy it (leading zeros dropped).
  void takeReference(const CadastralRef& fromUnits);
  // "Allega" once a file is chosen: DOC and PDF only, anything else is ignored.
  void attachFile(const QString& path);
  void viewAttachment();
  void clearAttachment();
  // "Salva": false (dialog open) when the completion date cannot be read.
  bool save();

  const IncoherenceRow& editedRow() const { return edited_; }
  QPushButton* viewButton() const { return view_; }
  QPushButton* clearButton() const { return clear_; }

 protected:
  QVBoxLayout* extraArea() const { return extra_; }
  // Tab reaches the controls of the extra area where they stand, after the date.
  void orderExtra(const QList<QWidget*>& controls);
  virtual void writeExtra() {}
  IncoherenceRow& edited() { return edited_; }

 private:
  void showRow();
  void updateAttachmentButtons();

  DeskContext& ctx_;
  IncoherenceRow& target_;
  IncoherenceRow edited_;
  const ReferenceList& references_;
  QLineEdit* sezioneAmm_;
  QLineEdit* sezione_;
  QLineEdit* foglio_;
  QLineEdit* numero_;
  QLineEdit* denominatore_;
  QLineEdit* subalterno_;
  QLineEdit* edificialita_;
  QCheckBox* sopralluogo_;
  QLineEdit* ultimazione_;
  QPushButton* view_;
  QPushButton* clear_;
  QVBoxLayout* extra_;
};

}  // namespace pelorin
