/*
 * Tests the side dialogs: the backup and restore box, the table repair box and the update box,
 * plus the check that the data module's archive and tables are open again once the modal dialogs
 * it shows have closed. Dialogs shown modally block the calling test, so closeNextDialog arms a
 * polling timer beforehand that closes the next modal widget from inside the dialog's own event
 * loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>

#include "desk/core/frame/DataModule.h"
#include "desk/gui/TdlgBckRstBox.h"
#include "desk/gui/TdlgRepairBox.h"
#include "desk/gui/TdlgUpdateBox.h"
#include "support/RefusingPort.h"
#include "support/TestArchive.h"

using pelorin::DataModule;
using pelorin::TdlgBckRstBox;
using pelorin::test::TestArchive;

namespace {

// Closes the next modal dialog once it is up.
void closeNextDialog(int* seen) {
  // Allocated on the heap so it outlives this function and keeps firing while the caller is
  // blocked in a modal dialog; it deletes itself with deleteLater after its one close.
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, seen] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    poll->stop();
    poll->deleteLater();
    // Counting lets the test prove that each blocking call really met a dialog, rather than
    // returning without showing one.
    ++*seen;
    modal->close();
  });
  poll->start();
}

}  // namespace

TEST(SideDialogs, BackupTargetFollowsTheDateBox) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  const auto settings = pelorin::BackupSettings::forBackup(t.context().paths);
  // The date is passed in so the file name is fixed: the target gets the date box's day, month and
  // two-digit year as _DDMMYY, and without the date it is plain PELORIN.ZIP.
  TdlgBckRstBox box(TdlgBckRstBox::Backup, settings, t.messages, t.programFolder(), nullptr,
                    QDate(2026, 12, 13));
  EXPECT_EQ(box.windowTitle(), "Utilità");
  EXPECT_EQ(box.target()->text(), t.programFolder() + "/Salvataggi/PELORIN_131226.ZIP");
  box.includeDate()->setChecked(false);
  EXPECT_EQ(box.target()->text(), t.programFolder() + "/Salvataggi/PELORIN.ZIP");
  box.includeDate()->setChecked(true);
  EXPECT_EQ(box.target()->text(), t.programFolder() + "/Salvataggi/PELORIN_131226.ZIP");
}

TEST(SideDialogs, RepairLogKeepsItsFirstEmptyLine) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  t.archive().close();
  pelorin::TdlgRepairBox box(t.archive());
  box.fillTables();
  ASSERT_EQ(box.available()->count(), 13);
  // On opening nothing is chosen, and only the moves towards the repair list work.
  EXPECT_TRUE(box.available()->selectedItems().isEmpty());
  const auto enabled = [&box](const char* name) { return box.findChild<QWidget*>(name)->isEnabled(); };
  EXPECT_TRUE(enabled("IncludeBtn") && enabled("IncAllBtn"));
  EXPECT_FALSE(enabled("ExcludeBtn") || enabled("ExcAllBtn") || enabled("btnRepair"));
  box.IncludeBtnClick();  // with nothing chosen nothing moves
  EXPECT_EQ(box.toRepair()->count(), 0);
  box.available()->item(0)->setSelected(true);  // COMUNI
  box.IncludeBtnClick();
  box.btnRepairClick();  // an empty list would do nothing; here one table
  // The log keeps the leading empty line before the first table's result, and the repaired table
  // stays in the list.
  EXPECT_EQ(box.log()->toPlainText(), "\nTabella COMUNI: Riparata.");
  EXPECT_EQ(box.toRepair()->count(), 1);  // stays for another repair
}

TEST(SideDialogs, ARepairThatLosesRowsLogsThemAndTellsTheClerk) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  t.addDocuments(3);
  // SQLite numbers pages from 1, so with 4096-byte pages root page n starts at byte (n-1)*4096;
  // for example, page 5 starts at 16384.
  const int page = t.value("SELECT rootpage FROM sqlite_master WHERE name='ORVEL'").toInt();
  t.archive().close();
  {
    QFile f(t.context().paths.archiveFile());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(qint64(page - 1) * 4096));
    // Overwriting ORVEL's whole root page makes its rows unreachable, so the repair recovers 0 of
    // the 3 documents added.
    f.write(QByteArray(4096, '\xA5'));
  }
  // With the messages and a log path given, the loss is reported to the clerk as a warning and
  // appended to pelorin.log, besides the box's own log.
  pelorin::TdlgRepairBox box(t.archive(), nullptr, &t.messages, t.programFolder() + "/pelorin.log");
  box.fillTables();
  box.available()->findItems("ORVEL", Qt::MatchExactly).first()->setSelected(true);
  box.IncludeBtnClick();
  box.btnRepairClick();
  EXPECT_EQ(box.log()->toPlainText(),
            "\nTabella ORVEL: Riparata con perdita di dati (righe prima 3, dopo 0).");
  ASSERT_EQ(t.messages.boxes().size(), 1);
  EXPECT_EQ(t.messages.boxes()[0].kind, pelorin::test::RecordingMessages::Kind::Warning);
  // The warning's lines end in a bare carriage return.
  EXPECT_TRUE(t.messages.lastText().contains("- Tabella ORVEL: righe prima 3, dopo 0\r"))
      << t.messages.lastText().toStdString();
  QFile log(t.programFolder() + "/pelorin.log");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(log.readAll().contains("Riparazione tabella ORVEL: righe prima 3, dopo 0 (dati persi)\n"));
}

TEST(SideDialogs, TheArchiveIsConnectedAgainWhenTheDialogsClose) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  t.archive().close();
  DataModule dm(t.programFolder(), t.messages, t.shell);
  ASSERT_TRUE(dm.start()) << t.messages.texts().join("|").toStdString();
  int seen = 0;
  closeNextDialog(&seen);
  // Each show call blocks until its dialog closes, which is why a fresh poll is armed before every
  // one.
  pelorin::showBackupRestore(dm, TdlgBckRstBox::Backup, nullptr);
  closeNextDialog(&seen);
  pelorin::showBackupRestore(dm, TdlgBckRstBox::Restore, nullptr);
  closeNextDialog(&seen);
  pelorin::showTableRepair(dm, nullptr);
  EXPECT_EQ(seen, 3);
  // After the three dialogs, the archive, the COMUNI and UIU tables and the Salvataggi folder must
  // all be in place again.
  EXPECT_TRUE(dm.archive().isOpen());
  EXPECT_TRUE(dm.tables().isOpen("COMUNI"));
  EXPECT_TRUE(dm.tables().isOpen("UIU"));
  EXPECT_TRUE(QDir(t.programFolder() + "/Salvataggi").exists());
  dm.end();
}

TEST(SideDialogs, UnreachableUpdateServerLeavesNoHourglass) {
  // No TestArchive here, so the application object has to be made explicitly.
  pelorin::test::ensureApplication();
  const pelorin::test::RefusingPort gone;
  ASSERT_TRUE(gone.ok());
  pelorin::test::RecordingMessages messages;
  QTemporaryDir dir;
  pelorin::TdlgUpdateBox box(gone.url(), dir.filePath("aggiornamenti"), messages);
  EXPECT_EQ(box.windowTitle(), "Aggiornamento via Internet");
  QEventLoop loop;
  QObject::connect(&box.check(), &pelorin::UpdateCheck::finished, &loop, &QEventLoop::quit);
  // Caps the wait at 10 seconds, so a check that never finishes fails the expectations instead of
  // hanging the test.
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  box.bVerificaClick();
  // The hourglass is set as soon as the check starts, and it must be gone once finished has been
  // emitted, even on a refused connection.
  EXPECT_NE(QApplication::overrideCursor(), nullptr);
  loop.exec();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(
      messages.texts(),
      QStringList{
          "Impossibile connettersi al server degli aggiornamenti. Si consiglia di riprovare più tardi"});
  EXPECT_EQ(box.progressBar()->value(), 0);
}
