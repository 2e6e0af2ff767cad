#pragma once
// "Riparazione tabelle ...": the tables available and the tables to repair, moved
// between the two lists; "Ripara archivi" repairs them one by one with a log line each.
// A repair that leaves the archive stranded (ArchiveStranded.h) is told in a box and
// stops the rest: no table after it is repaired.

#include <QDialog>

#include "desk/core/archive/whole/ArchiveOffline.h"
#include "desk/core/archive/whole/ArchiveRepair.h"
#include "desk/core/archive/whole/TableRepair.h"
#include "desk/core/context/Messages.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QToolButton;
class QPushButton;

namespace pelorin {

class DataModule;

class TdlgRepairBox : public QDialog, public RepairProgress {
  Q_OBJECT
 public:
  // `messages` tells a repair that lost rows; `logFile` records every repair.
  TdlgRepairBox(Archive& archive, QWidget* parent = nullptr, Messages* messages = nullptr,
                const QString& logFile = QString());

  // Fills "Tabelle disponibili" with the archive's tables.
  void fillTables();
  // Where the newest backup is looked for when the archive proves damaged as a whole.
  void setBackupFolder(const QString& folder) { backupFolder_ = folder; }
  // "Now", for the name of a kept copy.
  void setClock(ProgramClock clock) { repair_.setClock(std::move(clock)); }
  // The door the repairs go through (showTableRepair's): once a repair strands the
  // archive, it refuses the rest, and no table after it is repaired.
  void runUnder(const ArchiveOffline& offline) { offline_ = &offline; }
  // The clerk chose the restore for an archive damaged as a whole (the dialog closed).
  bool restoreWanted() const { return restoreWanted_; }
  void progress(const QString& table, int percent) override;

  QListWidget* available() const { return source_; }
  QListWidget* toRepair() const { return target_; }
  QPlainTextEdit* log() const { return log_; }

 public slots:
  void IncludeBtnClick();
  void IncAllBtnClick();
  void ExcludeBtnClick();
  void ExcAllBtnClick();
  void btnRepairClick();

 private:
  static QList<int> selectedRows(const QListWidget* list);
  // Refills both lists, focuses `focus` and selects its `row` (none when -1).
  void showLists(QListWidget* focus, int row);

  TableRepair repair_;
  const ArchiveOffline* offline_ = nullptr;
  Messages* messages_;
  RepairSelection selection_;
  QListWidget* source_;
  QListWidget* target_;
  QToolButton* include_;
  QToolButton* includeAll_;
  QToolButton* exclude_;
  QToolButton* excludeAll_;
  QPushButton* repairButton_;
  QLabel* label_;
  QProgressBar* gauge_;
  QPlainTextEdit* log_;
  QStringList logLines_{QString()};  // the log starts with one empty line
  QString backupFolder_;
  bool restoreWanted_ = false;
};

// "Riparazione archivi" of the main window: the archive is disconnected while the
// dialog is open and connected again, with its main tables, when it closes (after
// "Ripristino dati", when the clerk chose it for an archive damaged as a whole). A
// stranded archive is neither repaired nor connected again: ArchiveOffline refuses it,
// and the clerk reads why.
void showTableRepair(DataModule& dm, QWidget* parent);

}  // namespace pelorin
