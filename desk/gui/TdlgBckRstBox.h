#pragma once
// "Utilità": the backup page ("Salvataggio dati") or the restore page ("Ripristino
// dati") over the logic of Backup and Restore.

#include <QDate>
#include <QDialog>

#include "desk/core/backup/Backup.h"
#include "desk/core/context/ProgramClock.h"

class QCheckBox;
class QCloseEvent;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QWidget;

namespace pelorin {

class DataModule;

class TdlgBckRstBox : public QDialog {
  Q_OBJECT
 public:
  enum Mode { Backup = 0, Restore = 1 };
  TdlgBckRstBox(Mode mode, const BackupSettings& settings, Messages& messages, const QString& programFolder,
                QWidget* parent = nullptr, const QDate& today = QDate::currentDate());

  QLineEdit* target() const { return target_; }
  QLineEdit* source() const { return source_; }
  QCheckBox* includeDate() const { return ceIncludiData_; }
  bool isBusy() const { return busy_; }
  // "Now", for the name of the replaced archive's copy.
  void setClock(ProgramClock clock) { clock_ = std::move(clock); }

 public slots:
  void bsalvaClick();
  void bRipristinaClick();
  void bSfogliaClick();
  void bSfoglia2Click();
  void ceIncludiDataChange();
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void begin(QWidget* page, QProgressBar* bar, QPlainTextEdit* log);
  void finish(QWidget* page, QProgressBar* bar);
  BackupReport reportTo(QProgressBar* bar, QPlainTextEdit* log);

  BackupSettings settings_;
  Messages& messages_;
  QString programFolder_;
  QDate today_;
  QWidget* backupPage_;
  QWidget* restorePage_;
  QLineEdit* target_;
  QLineEdit* source_;
  QCheckBox* ceIncludiData_;
  QProgressBar* backupBar_;
  QProgressBar* restoreBar_;
  QPlainTextEdit* backupLog_;
  QPlainTextEdit* restoreLog_;
  bool busy_ = false;
  ProgramClock clock_;
};

// The main window's entries: an archive file is disconnected while the dialog is open
// and connected again, with its main tables, when it closes. A stranded archive is
// neither saved nor restored: ArchiveOffline refuses it, and the clerk reads why. An
// archive on a server stays connected, and the dialog works through its connection.
void showBackupRestore(DataModule& dm, TdlgBckRstBox::Mode mode, QWidget* parent);
// "Ripristino dati" for a caller that holds the archive disconnected already.
void showRestoreOffline(DataModule& dm, QWidget* parent);

}  // namespace pelorin
