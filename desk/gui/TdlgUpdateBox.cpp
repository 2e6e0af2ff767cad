/*
 * Starts an UpdateCheck from "Avvia Verifica" and follows it on screen: the check's progress
 * signal drives the bar, and the button stays disabled while a check runs. setBusy holds the
 * application-wide wait cursor, and busy_ keeps each set paired with exactly one restore. Every
 * ending signal and the destructor call setBusy(false). Only finished and a start that never got
 * running enable the button again.
 */
#include "desk/gui/TdlgUpdateBox.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "desk/gui/ButtonRow.h"
#include "desk/gui/KeyboardAccess.h"

namespace pelorin {

TdlgUpdateBox::TdlgUpdateBox(const QString& server, const QString& downloadFolder, Messages& messages,
                             QWidget* parent)
    : QDialog(parent),
      aup1_(new UpdateCheck(server, downloadFolder, messages, this)),
      verifica_(new QPushButton(QStringLiteral("Avvia Verifica"), this)),
      progress_(new QProgressBar(this)) {
  setObjectName(QStringLiteral("dlgUpdateBox"));
  setWindowTitle(QStringLiteral("Aggiornamento via Internet"));
  auto* text = new QLabel(
      QStringLiteral(
          "Il programma proverà a contattare il Server QRV degli aggiornamenti per vedere se esiste una "
          "versione più aggiornata del software."),
      this);
  text->setWordWrap(true);
  text->setMargin(12);
  text->setStyleSheet(QStringLiteral("QLabel { background: rgb(0, 0, 128); color: white; }"));
  verifica_->setObjectName(QStringLiteral("bVerifica"));
  auto* uscita = new QPushButton(QStringLiteral("Uscita"), this);
  progress_->setRange(0, 100);
  progress_->setValue(0);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addWidget(progress_);
  layout->addLayout(buttonRow({verifica_, uscita}));
  setMinimumWidth(420);
  KeyboardAccess::prepare(this)->escapePresses(uscita);

  connect(verifica_, &QPushButton::clicked, this, &TdlgUpdateBox::bVerificaClick);
  connect(uscita, &QPushButton::clicked, this, &QDialog::reject);
  // beginUpgrade only takes the wait cursor away; the button stays disabled.
  connect(aup1_, &UpdateCheck::beginUpgrade, this, [this] { setBusy(false); });
  connect(aup1_, &UpdateCheck::progress, progress_, &QProgressBar::setValue);
  connect(aup1_, &UpdateCheck::finished, this, [this] {
    setBusy(false);
    verifica_->setEnabled(true);
  });
  // All four signals share one handler that clears the wait cursor; none of them enables the
  // button again.
  for (auto signal : {&UpdateCheck::aborted, &UpdateCheck::noUpdateAvailable, &UpdateCheck::noInfoFile,
                      &UpdateCheck::hostUnreachable})
    connect(aup1_, signal, this, [this] { setBusy(false); });
}

// A wait cursor still set when the dialog goes is restored here, so it does not outlive the
// dialog.
TdlgUpdateBox::~TdlgUpdateBox() { setBusy(false); }

void TdlgUpdateBox::setBusy(bool busy) {
  // Without this guard a second setBusy(true) would push a second override cursor, and one restore
  // would not remove it.
  if (busy == busy_) return;
  busy_ = busy;
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void TdlgUpdateBox::bVerificaClick() {
  // A click while a check is already running is ignored, so two checks never run at once.
  if (aup1_->running()) return;
  verifica_->setEnabled(false);
  setBusy(true);
  aup1_->start();
  // When start returns without a check running, the cursor and button are put back at once;
  // because of setBusy's guard, an ending signal that already cleared the cursor does no harm.
  if (!aup1_->running()) {
    setBusy(false);
    verifica_->setEnabled(true);
  }
}

}  // namespace pelorin
