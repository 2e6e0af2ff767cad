#include "desk/gui/TdlgBckRstBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <initializer_list>
#include <optional>

#include "desk/core/archive/whole/ArchiveOffline.h"
#include "desk/core/backup/Restore.h"
#include "desk/core/context/DiskSync.h"
#include "desk/core/frame/DataModule.h"
#include "desk/gui/KeyboardAccess.h"
#include "desk/gui/WaitCursor.h"

namespace pelorin {

namespace {

QPlainTextEdit* makeLog(QWidget* parent) {
  auto* log = new QPlainTextEdit(parent);
  log->setReadOnly(true);
  log->setLineWrapMode(QPlainTextEdit::NoWrap);
  log->setStyleSheet(QStringLiteral("QPlainTextEdit { background: rgb(212, 208, 200); }"));
  return log;
}

QProgressBar* makeBar(QWidget* parent) {
  auto* bar = new QProgressBar(parent);
  bar->setRange(0, 100);
  bar->setVisible(false);
  return bar;
}

struct PageButtons {
  QPushButton* browse;
  QPushButton* action;
};

// Both pages alike: the heading, the file's box with "Sfoglia..." and the page's
// action beside it, then the rows below at full width.
PageButtons layOutPage(QWidget* page, const QString& heading, QLineEdit* file, const QString& action,
                       const QString& actionName, std::initializer_list<QWidget*> below) {
  auto* grid = new QGridLayout(page);
  grid->addWidget(new QLabel(heading, page), 0, 0, 1, 3);
  grid->addWidget(file, 1, 0);
  const PageButtons buttons{new QPushButton(QStringLiteral("Sfoglia..."), page),
                            new QPushButton(action, page)};
  buttons.action->setObjectName(actionName);
  grid->addWidget(buttons.browse, 1, 1);
  grid->addWidget(buttons.action, 1, 2);
  int row = 2;
  for (QWidget* w : below) grid->addWidget(w, row++, 0, 1, 3);
  return buttons;
}

}  // namespace

TdlgBckRstBox::TdlgBckRstBox(Mode mode, const BackupSettings& settings, Messages& messages,
                             const QString& programFolder, QWidget* parent, const QDate& today)
    : QDialog(parent),
      settings_(settings),
      messages_(messages),
      programFolder_(programFolder),
      today_(today),
      backupPage_(new QWidget(this)),
      restorePage_(new QWidget(this)),
      target_(new QLineEdit(backupPage_)),
      source_(new QLineEdit(restorePage_)),
      ceIncludiData_(
          new QCheckBox(QStringLiteral("Includi informazioni della data nel nome del file"), backupPage_)),
      backupBar_(makeBar(backupPage_)),
      restoreBar_(makeBar(restorePage_)),
      backupLog_(makeLog(backupPage_)),
      restoreLog_(makeLog(restorePage_)) {
  setObjectName(QStringLiteral("dlgBckRstBox"));
  setWindowTitle(QStringLiteral("Utilità"));
  resize(560, 380);

  target_->setObjectName(QStringLiteral("eTarget"));
  // No floppy drive here: the target may be any folder, a removable disk's included.
  const PageButtons b =
      layOutPage(backupPage_, QStringLiteral("Nome del file che conterrà i dati salvati:"), target_,
                 QStringLiteral("Salva"), QStringLiteral("bsalva"), {ceIncludiData_, backupBar_, backupLog_});
  connect(b.browse, &QPushButton::clicked, this, &TdlgBckRstBox::bSfogliaClick);
  connect(b.action, &QPushButton::clicked, this, &TdlgBckRstBox::bsalvaClick);
  connect(ceIncludiData_, &QCheckBox::toggled, this, &TdlgBckRstBox::ceIncludiDataChange);

  source_->setObjectName(QStringLiteral("eSource"));
  const PageButtons r =
      layOutPage(restorePage_, QStringLiteral("Apri archivio di ripristino:"), source_,
                 QStringLiteral("Ripristina"), QStringLiteral("bRipristina"), {restoreBar_, restoreLog_});
  connect(r.browse, &QPushButton::clicked, this, &TdlgBckRstBox::bSfoglia2Click);
  connect(r.action, &QPushButton::clicked, this, &TdlgBckRstBox::bRipristinaClick);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(backupPage_);
  layout->addWidget(restorePage_);
  backupPage_->setVisible(mode == Backup);
  restorePage_->setVisible(mode == Restore);

  ceIncludiData_->setChecked(true);
  target_->setText(backupTarget(settings_, today_, true));
  // Tab as the pages read: the box, its buttons, then the rows below.
  tabOrder({target_, b.browse, b.action, ceIncludiData_, backupLog_});
  tabOrder({source_, r.browse, r.action, restoreLog_});
  // Enter in a file's box runs its page's action.
  KeyboardAccess::prepare(this)->enterPresses(target_, b.action)->enterPresses(source_, r.action);
}

void TdlgBckRstBox::ceIncludiDataChange() {
  target_->setText(backupTarget(settings_, today_, ceIncludiData_->isChecked()));
}

void TdlgBckRstBox::bSfogliaClick() {
  const QString chosen =
      QFileDialog::getSaveFileName(this, QString(), settings_.backupFolder,
                                   QStringLiteral("Backup files (*.%1)").arg(settings_.extension));
  if (!chosen.isEmpty()) target_->setText(chosen);
}

void TdlgBckRstBox::bSfoglia2Click() {
  const QString saved = QDir(programFolder_).filePath(QStringLiteral("Salvataggi"));
  const QString chosen =
      QFileDialog::getOpenFileName(this, QString(), QDir(saved).exists() ? saved : programFolder_,
                                   QStringLiteral("Backup files (*.%1 *.%2)")
                                       .arg(settings_.extension.toLower(), settings_.extension.toUpper()));
  if (!chosen.isEmpty()) source_->setText(chosen);
}

// The work runs aside and the window's events go on meanwhile: the lines and the bar
// are painted as they come.
BackupReport TdlgBckRstBox::reportTo(QProgressBar* bar, QPlainTextEdit* log) {
  return {[log](const QString& line) { log->appendPlainText(line); },
          [bar](int percent) { bar->setValue(percent); }};
}

void TdlgBckRstBox::begin(QWidget* page, QProgressBar* bar, QPlainTextEdit* log) {
  busy_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bar->setValue(0);
  bar->setVisible(true);
  log->clear();
  page->setEnabled(false);
}

void TdlgBckRstBox::finish(QWidget* page, QProgressBar* bar) {
  page->setEnabled(true);
  bar->setValue(0);
  bar->setVisible(false);
  QApplication::restoreOverrideCursor();
  busy_ = false;
}

// While the work runs the dialog stays open: the archive is put back only after it.
void TdlgBckRstBox::reject() {
  if (!busy_) QDialog::reject();
}

void TdlgBckRstBox::closeEvent(QCloseEvent* event) {
  if (busy_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TdlgBckRstBox::bsalvaClick() {
  if (busy_) return;
  begin(backupPage_, backupBar_, backupLog_);
  runBackup(settings_, target_->text(), messages_, reportTo(backupBar_, backupLog_));
  finish(backupPage_, backupBar_);
}

// Done or not, the window stays with its lines until the clerk closes it; an archive file is
// connected again, its tables checked as they open, once the window is gone.
void TdlgBckRstBox::bRipristinaClick() {
  if (busy_ || !askRestore(messages_)) return;
  begin(restorePage_, restoreBar_, restoreLog_);
  runRestore(settings_, source_->text(), messages_, reportTo(restoreBar_, restoreLog_), clock_);
  finish(restorePage_, restoreBar_);
}

namespace {

void execBackupRestore(DataModule& dm, TdlgBckRstBox::Mode mode, QWidget* parent) {
  DeskContext& ctx = dm.context();
  // Made or not: a folder still missing is asked about by the backup, which tells why it fails.
  if (mode == TdlgBckRstBox::Backup) disk::makeFolders(ctx.paths.salvataggi());
  BackupSettings settings =
      mode == TdlgBckRstBox::Backup
          ? BackupSettings::forBackup(ctx.paths)
          : BackupSettings::forRestore(ctx.paths, ctx.ente ? ctx.ente->belfiore : QString());
  settings.archive = dm.archive().database();
  TdlgBckRstBox dialog(mode, settings, *ctx.messages, ctx.paths.programFolder, parent);
  dialog.setClock(dm.clock());
  dialog.exec();
}

}  // namespace

void showBackupRestore(DataModule& dm, TdlgBckRstBox::Mode mode, QWidget* parent) {
  // The file is closed for the job; a server archive stays connected (its rows are read and
  // replaced through it).
  std::optional<ArchiveOffline> offline;
  {
    const WaitCursor busy;  // on the server, other desks are looked for
    offline.emplace(dm.archive(), dm.tables(), *dm.context().messages,
                    mode == TdlgBckRstBox::Backup ? ArchiveJob::Backup : ArchiveJob::Restore);
  }
  if (!offline->allowed()) {
    offline->tellRefusal();
    return;
  }
  execBackupRestore(dm, mode, parent);
}

void showRestoreOffline(DataModule& dm, QWidget* parent) {
  execBackupRestore(dm, TdlgBckRstBox::Restore, parent);
}

}  // namespace pelorin
