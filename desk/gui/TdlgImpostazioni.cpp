#include "desk/gui/TdlgImpostazioni.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QValidator>
#include <QVBoxLayout>

namespace pelorin {

namespace {

// The boxes hold capitals only, whatever is typed or pasted. A pasted line break
// (or any other control character) becomes a blank: a value is one line of the
// settings file.
class UpperCase : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    for (QChar& c : input)
      if (c.category() == QChar::Other_Control) c = u' ';
    return Acceptable;
  }
};

}  // namespace

TdlgImpostazioni::TdlgImpostazioni(DeskSettings& settings, Messages& messages, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      settings_(settings),
      messages_(messages) {
  setObjectName(QStringLiteral("dlgImpostazioni"));
  setWindowTitle(QStringLiteral("Impostazioni"));
  setModal(true);

  edDenominazione_ = addBox("edDenominazione", 50);
  edIndirizzo_ = addBox("edIndirizzo", 40);
  edCap_ = addBox("edCAP", 5);
  edCitta_ = addBox("edCitta", 40);
  edProvincia_ = addBox("edProvincia", 2);
  edCodiceFiscale_ = addBox("edCodiceFiscale", 11);
  edBelfiore_ = addBox("edBelfiore", 4);
  edTel_ = addBox("edTel", 16);
  edFax_ = addBox("edFax", 16);
  edEmail_ = addBox("edEmail", 80);
  edRespCognome_ = addBox("edRespCognome", 50);
  edRespNome_ = addBox("edRespNome", 50);

  auto* heading = new QLabel(QStringLiteral("Impostazione dei dati dell'Ente"), this);
  QFont bold = heading->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.2);
  heading->setFont(bold);

  auto* bSeleziona = new QPushButton(QStringLiteral("Seleziona..."), this);
  bSeleziona->setObjectName(QStringLiteral("AdvGlowButton1"));
  auto* bSalva = new QPushButton(QStringLiteral("Salva"), this);
  bSalva->setObjectName(QStringLiteral("bSalvaConf"));
  bSalva->setToolTip(QStringLiteral("<b>Salva impostazioni</b><br>Salva le modifiche apportate."));
  auto* bAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
  bAnnulla->setObjectName(QStringLiteral("bAnnullaConf"));
  bAnnulla->setToolTip(QStringLiteral("<b>Salva impostazioni</b><br>Esce senza salvare le modifiche.<br><br>"
                                      "Vengono ripristinate le impostazioni correnti."));
  // Enter moves between boxes: no button may take it.
  for (QPushButton* b : {bSeleziona, bSalva, bAnnulla}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  connect(bSeleziona, &QPushButton::clicked, this, &TdlgImpostazioni::seleziona);
  connect(bSalva, &QPushButton::clicked, this, &TdlgImpostazioni::salva);
  connect(bAnnulla, &QPushButton::clicked, this, &TdlgImpostazioni::annulla);

  auto* grid = new QGridLayout;
  int row = 0;
  const auto line = [&](const QString& label, QWidget* box, QWidget* beside = nullptr) {
    grid->addWidget(new QLabel(label, this), row, 0);
    if (beside) {
      grid->addWidget(box, row, 1, 1, 2);
      grid->addWidget(beside, row, 3);
    } else {
      grid->addWidget(box, row, 1, 1, 3);
    }
    ++row;
  };
  line(QStringLiteral("Denominazione dell'Ente"), edDenominazione_, bSeleziona);
  line(QStringLiteral("Indirizzo"), edIndirizzo_);
  line(QStringLiteral("C.A.P."), edCap_);
  line(QStringLiteral("Città"), edCitta_);
  line(QStringLiteral("Provincia"), edProvincia_);
  line(QStringLiteral("Codice fiscale dell'Ente"), edCodiceFiscale_);
  line(QStringLiteral("Cod. Catasto"), edBelfiore_);
  line(QStringLiteral("Telefono"), edTel_);
  line(QStringLiteral("FAX"), edFax_);
  line(QStringLiteral("Indirizzo e-mail"), edEmail_);
  grid->addWidget(new QLabel(QStringLiteral("Responsabile"), this), row, 0);
  grid->addWidget(edRespCognome_, row, 1);
  grid->addWidget(edRespNome_, row, 2, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(bSalva);
  buttons->addWidget(bAnnulla);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  setMinimumWidth(620);
}

QLineEdit* TdlgImpostazioni::addBox(const char* name, int limit) {
  auto* box = new QLineEdit(this);
  box->setObjectName(QString::fromLatin1(name));
  box->setMaxLength(limit);
  box->setValidator(new UpperCase(box));
  box->installEventFilter(this);
  return box;
}

EnteSettings TdlgImpostazioni::boxes() const {
  EnteSettings e;
  e.denominazione = edDenominazione_->text();
  e.indirizzo = edIndirizzo_->text();
  e.cap = edCap_->text();
  e.citta = edCitta_->text();
  e.provincia = edProvincia_->text();
  e.codiceFiscale = edCodiceFiscale_->text();
  e.belfiore = edBelfiore_->text();
  e.tel = edTel_->text();
  e.fax = edFax_->text();
  e.email = edEmail_->text();
  e.respCognome = edRespCognome_->text();
  e.respNome = edRespNome_->text();
  return e;
}

void TdlgImpostazioni::formShow() {
  const EnteSettings& e = settings_.ente;
  const auto fill = [](QLineEdit* box, const QString& value) { box->setText(value.toUpper()); };
  fill(edDenominazione_, e.denominazione);
  fill(edIndirizzo_, e.indirizzo);
  fill(edCap_, e.cap);
  fill(edCitta_, e.citta);
  fill(edProvincia_, e.provincia);
  fill(edCodiceFiscale_, e.codiceFiscale);
  fill(edBelfiore_, e.belfiore);
  fill(edTel_, e.tel);
  fill(edFax_, e.fax);
  fill(edEmail_, e.email);
  fill(edRespCognome_, e.respCognome);
  fill(edRespNome_, e.respNome);
  edDenominazione_->setFocus();
}

void TdlgImpostazioni::seleziona() {
  if (!selector_) return;
  const std::optional<MunicipalityPick> pick = selector_();
  if (!pick) return;
  edDenominazione_->setText(pick->denominazione.toUpper());
  edCap_->setText(pick->cap.toUpper());
  edCitta_->setText(pick->citta.toUpper());
  edProvincia_->setText(pick->provincia.toUpper());
  edBelfiore_->setText(pick->codice.toUpper());
}

void TdlgImpostazioni::salva() {
  const EnteSettings e = boxes();
  const QStringList problems = checkEnte(e);
  if (!problems.isEmpty()) {
    messages_.information(problemsText(problems));
    return;
  }
  settings_.ente = e;
  accept();
}

void TdlgImpostazioni::annulla() { reject(); }

void TdlgImpostazioni::showEvent(QShowEvent* event) {
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  formShow();
  QDialog::showEvent(event);
}

void TdlgImpostazioni::keyPressEvent(QKeyEvent* event) {
  // Without a close box the dialog ends only through "Salva" or "Annulla".
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TdlgImpostazioni::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      focusNextChild();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace pelorin
