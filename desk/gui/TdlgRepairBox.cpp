/*
 * Builds the table-repair dialog and showTableRepair, which runs it. selection_ holds the tables
 * available and those chosen; each move button changes it, and showLists rebuilds both lists from
 * it, focusing one list at the row the move returns. btnRepairClick repairs the chosen tables one
 * by one through repair_, which reports its progress back here, and appends each table's lines to
 * the log. The run stops when the archive is left not allowed or the whole archive is damaged.
 * showTableRepair holds the archive offline for the dialog's life and, if asked, opens the restore
 * after the dialog is gone.
 */
#include "desk/gui/TdlgRepairBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include "desk/core/archive/whole/ArchiveOffline.h"
#include "desk/core/backup/Backup.h"
#include "desk/core/context/ProgramLog.h"
#include "desk/core/frame/DataModule.h"
#include "desk/gui/KeyboardAccess.h"
#include "desk/gui/TdlgBckRstBox.h"
#include "desk/gui/WaitCursor.h"

namespace pelorin {

TdlgRepairBox::TdlgRepairBox(Archive& archive, QWidget* parent, Messages* messages, const QString& logFile)
    : QDialog(parent),
      repair_(archive),
      messages_(messages),
      source_(new QListWidget(this)),
      target_(new QListWidget(this)),
      include_(new QToolButton(this)),
      includeAll_(new QToolButton(this)),
      exclude_(new QToolButton(this)),
      excludeAll_(new QToolButton(this)),
      repairButton_(new QPushButton(QStringLiteral("Ripara archivi"), this)),
      label_(new QLabel(this)),
      gauge_(new QProgressBar(this)),
      log_(new QPlainTextEdit(this)) {
  setObjectName(QStringLiteral("dlgRepairBox"));
  setWindowTitle(QStringLiteral("Riparazione tabelle ..."));
  repair_.setLogFile(logFile);
  resize(560, 460);

  source_->setObjectName(QStringLiteral("SrcList"));
  target_->setObjectName(QStringLiteral("DstList"));
  // Several tables can be moved at once.
  for (QListWidget* list : {source_, target_}) list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  const auto button = [](QToolButton* b, const char* name, const char* text, const QString& hint) {
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(text));
    b->setToolTip(hint);
  };
  button(include_, "IncludeBtn", ">",
         QStringLiteral("Invia la Tabella selezionata nella Lista \r\ndelle tabelle da RIPARARE"));
  button(includeAll_, "IncAllBtn", ">>",
         QStringLiteral("Invia tutte le Tabelle disponibile\r\nnella lista delle Tabelle da riparare"));
  button(exclude_, "ExcludeBtn", "<",
         QStringLiteral("Rimuove la Tabella selezionata dalla \r\nLista delle Tabelle da RIPARARE."));
  button(excludeAll_, "ExcAllBtn", "<<", QStringLiteral("Svuota la Lista delle Tabelle da riparare"));
  repairButton_->setObjectName(QStringLiteral("btnRepair"));
  // Repair stays off until a move puts tables on the list.
  repairButton_->setEnabled(false);
  auto* uscita = new QPushButton(QStringLiteral("Uscita"), this);
  gauge_->setRange(0, 100);
  // The gauge shows only while a table is being repaired.
  gauge_->setVisible(false);
  log_->setReadOnly(true);
  log_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The log always shows all of logLines_, replaced whole after each table.
  log_->setPlainText(logLines_.join(u'\n'));

  auto* moves = new QVBoxLayout;
  moves->addStretch();
  for (QToolButton* b : {include_, includeAll_, exclude_, excludeAll_}) moves->addWidget(b);
  moves->addStretch();
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Tabelle disponibili"), this), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Tabelle da riparare"), this), 0, 2);
  grid->addWidget(source_, 1, 0);
  grid->addLayout(moves, 1, 1);
  grid->addWidget(target_, 1, 2);
  grid->addWidget(label_, 2, 0, 1, 3);
  grid->addWidget(gauge_, 3, 0, 1, 3);
  grid->addWidget(log_, 4, 0, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(repairButton_);
  buttons->addWidget(uscita);
  grid->addLayout(buttons, 5, 0, 1, 3);

  connect(include_, &QToolButton::clicked, this, &TdlgRepairBox::IncludeBtnClick);
  connect(includeAll_, &QToolButton::clicked, this, &TdlgRepairBox::IncAllBtnClick);
  connect(exclude_, &QToolButton::clicked, this, &TdlgRepairBox::ExcludeBtnClick);
  connect(excludeAll_, &QToolButton::clicked, this, &TdlgRepairBox::ExcAllBtnClick);
  connect(repairButton_, &QPushButton::clicked, this, &TdlgRepairBox::btnRepairClick);
  connect(uscita, &QPushButton::clicked, this, &QDialog::accept);
  // Tab as the dialog reads: the moves stand between the two lists.
  tabOrder({source_, include_, includeAll_, exclude_, excludeAll_, target_, log_, repairButton_, uscita});
  KeyboardAccess::prepare(this)->escapePresses(uscita);
}

void TdlgRepairBox::fillTables() {
  // Called after construction and before exec, as showTableRepair does.
  selection_.setAvailable(repair_.tables());
  // Nothing is chosen for the user when the dialog opens.
  showLists(source_, -1);
}

QList<int> TdlgRepairBox::selectedRows(const QListWidget* list) {
  QList<int> rows;
  // The rows come in the order selectedItems gives them, which need not be sorted.
  for (const QListWidgetItem* item : list->selectedItems()) rows << list->row(item);
  return rows;
}

void TdlgRepairBox::showLists(QListWidget* focus, int row) {
  source_->clear();
  source_->addItems(selection_.available());
  target_->clear();
  target_->addItems(selection_.toRepair());
  focus->setFocus();
  // A row out of range, such as -1, leaves no current row.
  if (row >= 0 && row < focus->count()) focus->setCurrentRow(row);
  // Each move button is enabled only while the list it takes from has items.
  include_->setEnabled(source_->count() > 0);
  includeAll_->setEnabled(source_->count() > 0);
  exclude_->setEnabled(target_->count() > 0);
  excludeAll_->setEnabled(target_->count() > 0);
}

void TdlgRepairBox::IncludeBtnClick() {
  if (source_->count() == 0) return;
  repairButton_->setEnabled(true);
  showLists(source_, selection_.include(selectedRows(source_)));
}

void TdlgRepairBox::ExcludeBtnClick() {
  if (target_->count() == 0) return;
  showLists(target_, selection_.exclude(selectedRows(target_)));
  // After a removal, repair stays enabled only while tables remain chosen.
  repairButton_->setEnabled(target_->count() > 0);
}

void TdlgRepairBox::IncAllBtnClick() {
  if (source_->count() == 0) return;
  repairButton_->setEnabled(true);
  showLists(source_, selection_.includeAll());
}

void TdlgRepairBox::ExcAllBtnClick() {
  if (target_->count() == 0) return;
  showLists(target_, selection_.excludeAll());
  repairButton_->setEnabled(false);
}

void TdlgRepairBox::progress(const QString& table, int percent) {
  label_->setText(repairLabel(table));
  gauge_->setValue(percent);
  // Only painting and timers run: clicks and keys wait until the repair is over.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TdlgRepairBox::btnRepairClick() {
  // A copy, taken before any table is repaired.
  const QStringList tables = selection_.toRepair();
  for (const QString& table : tables) {
    label_->setText(table);
    {
      const WaitCursor busy;
      gauge_->setValue(0);
      gauge_->setVisible(true);
      // The gauge and label paint before the repair blocks.
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      logLines_ << repair_.repair(table, this);
      log_->setPlainText(logLines_.join(u'\n'));
      // Scrolled to the end so that the newest lines show.
      log_->moveCursor(QTextCursor::End);
      gauge_->setVisible(false);
      gauge_->setValue(0);
    }
    // Left without its side files, the archive is not opened again: no next table.
    if (offline_ && !offline_->allowed()) {
      // The reason is told, and the tables after this one are not repaired.
      if (messages_) messages_->error(repair_.lastFailure());
      return;
    }
    // A warning is told only when the report gives text for it.
    if (const QString told = repairWarningText(table, repair_.lastReport()); messages_ && !told.isEmpty())
      messages_->warning(told);
    // The other tables share the archive's fate: its way back is the restore.
    if (!repair_.lastReport().wholeDamage.isEmpty()) {
      const QString question = repair_.restoreQuestion(backupFolder_);
      if (messages_ && messages_->question(question, QStringLiteral("Archivio danneggiato"),
                                           Messages::Default::Yes, Messages::Icon::Warning)) {
        // showTableRepair reads the flag after exec and opens the restore; with "No" the run still
        // ends here.
        restoreWanted_ = true;
        accept();
      }
      return;
    }
  }
}

void showTableRepair(DataModule& dm, QWidget* parent) {
  // The offline guard lives to the end of the function, so the restore below also runs with it
  // held.
  const ArchiveOffline offline(dm.archive(), dm.tables(), *dm.context().messages, ArchiveJob::Repair);
  if (!offline.allowed()) {
    // When refused, the user is told and no dialog opens.
    offline.tellRefusal();
    return;
  }
  bool restore = false;
  {
    TdlgRepairBox dialog(dm.archive(), parent, dm.context().messages,
                         ProgramLog::fileIn(dm.context().paths.programFolder));
    // The dialog keeps the guard so that it can check after each table whether the archive is
    // still allowed.
    dialog.runUnder(offline);
    dialog.setBackupFolder(BackupSettings::forBackup(dm.context().paths).backupFolder);
    dialog.setClock(dm.clock());
    dialog.fillTables();
    dialog.exec();
    // Read before the dialog is destroyed at the end of the block.
    restore = dialog.restoreWanted();
  }
  // The restore opens only once the repair dialog is gone.
  if (restore) showRestoreOffline(dm, parent);
}

}  // namespace pelorin
