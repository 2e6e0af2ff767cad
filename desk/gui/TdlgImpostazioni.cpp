/*
 * Builds the settings dialog from the kBoxes table. Each entry gives a box's object name, length
 * limit, label and the EnteSettings field it edits. boxes_[i] always pairs with kBoxes[i], so the
 * layout, filling, reading and "Seleziona..." all go through that one table. Each showing centres
 * the dialog and refills the boxes from settings_.ente. "Salva" checks the boxes, stores them and
 * writes them through the writer. "Annulla" and Escape reject, leaving the stored values as they
 * were. Enter in a box moves the focus on.
 */
#include "desk/gui/TdlgImpostazioni.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QValidator>

#include "desk/gui/ButtonRow.h"
#include "desk/gui/KeyboardAccess.h"

namespace pelorin {

namespace {

// The boxes hold capitals only, whatever is typed or pasted. A pasted line break
// (or any other control character) becomes a blank: a value is one line of the
// settings file.
class UpperCase : public QValidator {
 public:
  using QValidator::QValidator;
  // Every text is accepted once changed; for example, a pasted "via roma", a line break, then
  // "nord", becomes "VIA ROMA NORD".
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    for (QChar& c : input)
      if (c.category() == QChar::Other_Control) c = u' ';
    return Acceptable;
  }
};

struct SettingsBox {
  const char* name;
  int limit;
  const char16_t* label;  // nullptr: beside the box before, on its line
  // The member of EnteSettings the box edits; it is used both to read and to fill.
  QString EnteSettings::*field;
};

// In the order Enter and Tab go through them.
const SettingsBox kBoxes[] = {
    {"edDenominazione", 50, u"Denominazione dell'Ente", &EnteSettings::denominazione},
    {"edIndirizzo", 40, u"Indirizzo", &EnteSettings::indirizzo},
    {"edCAP", 5, u"C.A.P.", &EnteSettings::cap},
    {"edCitta", 40, u"Città", &EnteSettings::citta},
    {"edProvincia", 2, u"Provincia", &EnteSettings::provincia},
    {"edCodiceFiscale", 11, u"Codice fiscale dell'Ente", &EnteSettings::codiceFiscale},
    {"edBelfiore", 4, u"Cod. Catasto", &EnteSettings::belfiore},
    {"edTel", 16, u"Telefono", &EnteSettings::tel},
    {"edFax", 16, u"FAX", &EnteSettings::fax},
    {"edEmail", 80, u"Indirizzo e-mail", &EnteSettings::email},
    {"edRespCognome", 50, u"Responsabile", &EnteSettings::respCognome},
    {"edRespNome", 50, nullptr, &EnteSettings::respNome},
};

}  // namespace

// A tool window whose title bar shows only the title.
TdlgImpostazioni::TdlgImpostazioni(DeskSettings& settings, Messages& messages, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      settings_(settings),
      messages_(messages) {
  setObjectName(QStringLiteral("dlgImpostazioni"));
  setWindowTitle(QStringLiteral("Impostazioni"));
  setModal(true);

  // The boxes are made first and in table order, before any other widget.
  for (const SettingsBox& box : kBoxes) boxes_.push_back(addBox(box.name, box.limit));

  auto* heading = new QLabel(QStringLiteral("Impostazione dei dati dell'Ente"), this);
  QFont bold = heading->font();
  bold.setBold(true);
  // The heading is bold and 1.2 times the dialog's font size.
  bold.setPointSizeF(bold.pointSizeF() * 1.2);
  heading->setFont(bold);

  auto* bSeleziona = new QPushButton(QStringLiteral("Seleziona..."), this);
  bSeleziona->setObjectName(QStringLiteral("AdvGlowButton1"));
  auto* bSalva = new QPushButton(QStringLiteral("Salva"), this);
  bSalva->setObjectName(QStringLiteral("bSalvaConf"));
  bSalva->setToolTip(QStringLiteral("<b>Salva impostazioni</b><br>Salva le modifiche apportate."));
  auto* bAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
  bAnnulla->setObjectName(QStringLiteral("bAnnullaConf"));
  bAnnulla->setToolTip(
      QStringLiteral("<b>Salva impostazioni</b><br>Esce senza salvare le modifiche.<br><br>"
                     "Vengono ripristinate le impostazioni correnti."));
  // Enter moves between boxes: no button may take it.
  for (QPushButton* b : {bSeleziona, bSalva, bAnnulla}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  connect(bSeleziona, &QPushButton::clicked, this, &TdlgImpostazioni::seleziona);
  connect(bSalva, &QPushButton::clicked, this, &TdlgImpostazioni::salva);
  connect(bAnnulla, &QPushButton::clicked, this, &TdlgImpostazioni::annulla);

  // One line a labelled box, over three columns; "Seleziona..." takes the first
  // line's last, a box without a label the last two of the line before.
  auto* grid = new QGridLayout;
  int row = -1;
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    // A box without a label goes on the line of the box before, in columns 2 and 3.
    if (!kBoxes[i].label) {
      grid->addWidget(boxes_[i], row, 2, 1, 2);
      continue;
    }
    grid->addWidget(new QLabel(QString::fromUtf16(kBoxes[i].label), this), ++row, 0);
    const bool shared = i + 1 < boxes_.size() && !kBoxes[i + 1].label;
    grid->addWidget(boxes_[i], row, 1, 1, i == 0 ? 2 : shared ? 1 : 3);
  }
  grid->addWidget(bSeleziona, 0, 3);
  // The two middle columns share the extra width equally.
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addLayout(grid);
  layout->addLayout(buttonRow({bSalva, bAnnulla}));
  setMinimumWidth(620);
  // Escape presses "Annulla".
  KeyboardAccess::prepare(this)->escapePresses(bAnnulla);
}

QLineEdit* TdlgImpostazioni::addBox(const char* name, int limit) {
  auto* box = new QLineEdit(this);
  box->setObjectName(QString::fromLatin1(name));
  // Text beyond the limit is cut, so a pasted value longer than the field never reaches the
  // settings.
  box->setMaxLength(limit);
  box->setValidator(new UpperCase(box));
  // The dialog sees the box's keys first, for Enter.
  box->installEventFilter(this);
  return box;
}

QLineEdit* TdlgImpostazioni::box(QString EnteSettings::*field) const {
  // A linear search by member pointer; nullptr for a field not in the table.
  for (std::size_t i = 0; i < boxes_.size(); ++i)
    if (kBoxes[i].field == field) return boxes_[i];
  return nullptr;
}

EnteSettings TdlgImpostazioni::boxes() const {
  EnteSettings e;
  // A field of EnteSettings not in the table keeps its default-constructed value.
  for (std::size_t i = 0; i < boxes_.size(); ++i) e.*kBoxes[i].field = boxes_[i]->text();
  return e;
}

void TdlgImpostazioni::formShow() {
  for (std::size_t i = 0; i < boxes_.size(); ++i)
    boxes_[i]->setText((settings_.ente.*kBoxes[i].field).toUpper());
  boxes_.front()->setFocus();
}

void TdlgImpostazioni::seleziona() {
  // With no selector set, the button does nothing; an empty pick means the choice was cancelled.
  if (!selector_) return;
  const std::optional<MunicipalityPick> pick = selector_();
  if (!pick) return;
  // Only these five boxes change; the others keep what was typed.
  box(&EnteSettings::denominazione)->setText(pick->denominazione.toUpper());
  box(&EnteSettings::cap)->setText(pick->cap.toUpper());
  box(&EnteSettings::citta)->setText(pick->citta.toUpper());
  box(&EnteSettings::provincia)->setText(pick->provincia.toUpper());
  box(&EnteSettings::belfiore)->setText(pick->codice.toUpper());
}

void TdlgImpostazioni::salva() {
  const EnteSettings e = boxes();
  const QStringList problems = checkEnte(e);
  // On any problem, the dialog stays open with the boxes as typed.
  if (!problems.isEmpty()) {
    messages_.information(problemsText(problems));
    return;
  }
  // Stored before the writer runs, since the writer writes the stored values.
  settings_.ente = e;
  // Now, not only at the end: a desk that ends abnormally would lose them.
  if (writer_) writer_();
  accept();
}

void TdlgImpostazioni::annulla() { reject(); }

void TdlgImpostazioni::showEvent(QShowEvent* event) {
  // Centred on its screen on every showing, before the boxes are filled.
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  formShow();
  QDialog::showEvent(event);
}

bool TdlgImpostazioni::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Both the main Return key and the keypad Enter move to the next focusable widget.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      focusNextChild();
      // Returning true eats the key, so no button and no dialog default sees it.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace pelorin
