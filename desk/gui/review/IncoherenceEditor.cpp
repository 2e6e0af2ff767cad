/*
 * Edits one incoherence row in a dialog. The constructor copies the row into edited_, builds the
 * reference fields, the survey tick, the completion date and the attachment buttons, then fills
 * them through showRow(). Attachment actions change edited_ at once, while the text fields are
 * read back only by save(). save() lets a subclass write its extra area through writeExtra() and
 * only then copies edited_ into the caller's row, so Annulla or a refused save leaves that row as
 * it was. Subclasses put their controls into extraArea() and set their Tab order with
 * orderExtra().
 */
#include "desk/gui/review/IncoherenceEditor.h"

#include <QCheckBox>
#include <QDate>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "desk/core/review/Attachments.h"
#include "desk/gui/KeyboardAccess.h"
#include "desk/gui/review/TdlgRif.h"

namespace pelorin {

namespace {
// The same format shows and parses the completion date, so what the field shows is what save()
// reads back.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
}

IncoherenceEditor::IncoherenceEditor(DeskContext& ctx, QWidget* parent, IncoherenceRow& row,
                                     const ReferenceList& references, IncoherenceKind kind)
    : QDialog(parent), ctx_(ctx), target_(row), edited_(row), references_(references) {
  // Both editors carry the building caption.
  setWindowTitle(QStringLiteral("Dichiarazione incoerente - Fabbricato"));
  auto* layout = new QVBoxLayout(this);

  auto* rif = new QGroupBox(QStringLiteral("Riferimenti catastali"), this);
  auto* rifLayout = new QVBoxLayout(rif);
  auto* scegli = new QPushButton(QStringLiteral("Scegli da elenco"), rif);
  scegli->setToolTip(kind == IncoherenceKind::Unit
                         ? QStringLiteral("Scelta dei riferimento da un elenco di riferimenti possibili")
                         : QStringLiteral("Scelta dei riferimenti da un elenco di riferimenti possibili"));
  connect(scegli, &QPushButton::clicked, this, &IncoherenceEditor::chooseReference);
  auto* scegliRow = new QHBoxLayout;
  scegliRow->addWidget(scegli);
  scegliRow->addStretch();
  rifLayout->addLayout(scegliRow);
  auto* form = new QFormLayout;
  // Each reference field accepts as many characters as its width and is sized to it: a width of 4
  // gives 20 + 12 × 4 = 68 pixels.
  auto input = [rif](int width) {
    auto* e = new QLineEdit(rif);
    e->setMaxLength(width);
    e->setFixedWidth(20 + 12 * width);
    return e;
  };
  sezioneAmm_ = input(1);
  sezione_ = input(3);
  foglio_ = input(4);
  numero_ = input(5);
  denominatore_ = input(4);
  subalterno_ = input(4);
  edificialita_ = input(1);
  form->addRow(QStringLiteral("Sez. amministrativa:"), sezioneAmm_);
  form->addRow(QStringLiteral("Sezione urbana:"), sezione_);
  form->addRow(QStringLiteral("Foglio:"), foglio_);
  form->addRow(QStringLiteral("Numero:"), numero_);
  form->addRow(QStringLiteral("Denominatore:"), denominatore_);
  form->addRow(QStringLiteral("Subalterno:"), subalterno_);
  form->addRow(QStringLiteral("Edificialità:"), edificialita_);
  rifLayout->addLayout(form);
  layout->addWidget(rif);

  sopralluogo_ = new QCheckBox(QStringLiteral("E' stato eseguito il sopralluogo"), this);
  layout->addWidget(sopralluogo_);
  auto* dateRow = new QHBoxLayout;
  dateRow->addWidget(new QLabel(QStringLiteral("Ultimazione dei lavori:"), this));
  ultimazione_ = new QLineEdit(this);
  ultimazione_->setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
  ultimazione_->setFixedWidth(110);
  // The pattern only limits typing to digits and up to two slashes, and it accepts partial text
  // such as '12/0', so save() still has to parse the date.
  ultimazione_->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[0-9]{0,2}(/[0-9]{0,2}(/[0-9]{0,4})?)?")), this));
  ultimazione_->setToolTip(QStringLiteral(
      "Ultimazione Lavori. La data deve essere indicata se precede la data di registrazione del "
      "documento, presente nei file forniti dall’Agenzia, di oltre 30 giorni."));
  dateRow->addWidget(ultimazione_);
  dateRow->addStretch();
  layout->addLayout(dateRow);

  // Empty here; subclasses fill it, and it stands between the date row and the attachment box.
  extra_ = new QVBoxLayout;
  layout->addLayout(extra_);

  auto* file = new QGroupBox(QStringLiteral("File allegato (DOC o PDF)"), this);
  auto* fileLayout = new QHBoxLayout(file);
  auto* allega = new QPushButton(QStringLiteral("Allega"), file);
  allega->setToolTip(QStringLiteral("Per allegare un documento in formato Word (.doc) oppure PDF"));
  view_ = new QPushButton(QStringLiteral("Visualizza"), file);
  clear_ = new QPushButton(QStringLiteral("Cancella"), file);
  fileLayout->addWidget(allega);
  fileLayout->addWidget(view_);
  fileLayout->addWidget(clear_);
  layout->addWidget(file);
  connect(allega, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Allega"));
    if (!path.isEmpty()) attachFile(path);
  });
  connect(view_, &QPushButton::clicked, this, &IncoherenceEditor::viewAttachment);
  connect(clear_, &QPushButton::clicked, this, &IncoherenceEditor::clearAttachment);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* salva = new QPushButton(QStringLiteral("Salva"), this);
  auto* annulla = new QPushButton(QStringLiteral("Annulla"), this);
  salva->setDefault(true);
  connect(salva, &QPushButton::clicked, this, [this] {
    // A refused save keeps the dialog open with the clerk's input in place.
    if (save()) accept();
  });
  connect(annulla, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(salva);
  buttons->addWidget(annulla);
  layout->addLayout(buttons);

  // Called once every widget exists, since showRow() also sets the attachment buttons.
  showRow();
  KeyboardAccess::prepare(this);
}

void IncoherenceEditor::orderExtra(const QList<QWidget*>& controls) {
  // The date field leads the list, so Tab goes from it into the subclass's controls in the order
  // given.
  tabOrder(QList<QWidget*>{ultimazione_} + controls);
}

void IncoherenceEditor::showRow() {
  sezioneAmm_->setText(edited_.ref.sezioneAmm);
  sezione_->setText(edited_.ref.sezione);
  foglio_->setText(edited_.ref.foglio);
  numero_->setText(edited_.ref.numero);
  denominatore_->setText(edited_.ref.denominatore);
  subalterno_->setText(edited_.ref.subalterno);
  edificialita_->setText(edited_.ref.edificialita);
  // Only the value 'S' ticks the box; any other value, empty included, leaves it clear.
  sopralluogo_->setChecked(edited_.sopralluogo == QLatin1String("S"));
  // An invalid date, meaning none is stored, shows as an empty field.
  ultimazione_->setText(edited_.ultimazLavori.isValid() ? edited_.ultimazLavori.toString(kDateFormat)
                                                        : QString());
  updateAttachmentButtons();
}

void IncoherenceEditor::updateAttachmentButtons() {
  // Both buttons are enabled only while an attachment is held.
  view_->setEnabled(edited_.allegato.present());
  clear_->setEnabled(edited_.allegato.present());
}

void IncoherenceEditor::chooseReference() {
  // With a single possible reference, it is taken without opening the picker.
  if (const CadastralRef* only = references_.single()) {
    takeReference(*only);
    return;
  }
  TdlgRif picker(ctx_, this, references_);
  if (picker.exec() != QDialog::Accepted) return;
  const int row = picker.selectedRow();
  // The picker's row is checked against the list's size, so a negative or out-of-range row takes
  // nothing.
  if (row >= 0 && row < references_.size()) takeReference(references_.rows().at(row));
}

void IncoherenceEditor::takeReference(const CadastralRef& fromUnits) {
  // The fields receive the reference as referenceForRow() returns it, not the unit's own text.
  const CadastralRef r = referenceForRow(fromUnits);
  sezioneAmm_->setText(r.sezioneAmm);
  sezione_->setText(r.sezione);
  foglio_->setText(r.foglio);
  numero_->setText(r.numero);
  denominatore_->setText(r.denominatore);
  subalterno_->setText(r.subalterno);
  edificialita_->setText(r.edificialita);
}

void IncoherenceEditor::attachFile(const QString& path) {
  QString error;
  // The error is shown only for a failed load, and only when the context has a message sink; the
  // buttons are refreshed either way.
  if (loadAttachment(path, edited_.allegato, &error) == AttachResult::Failed && ctx_.messages)
    ctx_.messages->error(error);
  updateAttachmentButtons();
}

void IncoherenceEditor::viewAttachment() {
  pelorin::viewAttachment(ctx_, edited_.allegato);
  updateAttachmentButtons();
}

void IncoherenceEditor::clearAttachment() {
  // Cleared in the copy only; the caller's row loses its attachment only once save() succeeds.
  edited_.allegato = {};
  updateAttachmentButtons();
}

bool IncoherenceEditor::save() {
  // The date is checked before anything is copied, so a bad date leaves edited_ unchanged and the
  // dialog open.
  const QString dateText = ultimazione_->text().trimmed();
  QDate date;
  // An empty field leaves date as an invalid QDate, which clears the stored date.
  if (!dateText.isEmpty()) {
    date = QDate::fromString(dateText, kDateFormat);
    if (!date.isValid()) {
      if (ctx_.messages) ctx_.messages->warning(QStringLiteral("Data di ultimazione dei lavori non valida"));
      return false;
    }
  }
  edited_.ref = {sezioneAmm_->text(),   sezione_->text(),    foglio_->text(),      numero_->text(),
                 denominatore_->text(), subalterno_->text(), edificialita_->text()};
  // Written back as 'S' or 'N', the values showRow() reads.
  edited_.sopralluogo = sopralluogo_->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
  edited_.ultimazLavori = date;
  // The subclass writes its controls into edited_ before the copy, so they reach the caller's row
  // together with the rest.
  writeExtra();
  target_ = edited_;
  return true;
}

}  // namespace pelorin
