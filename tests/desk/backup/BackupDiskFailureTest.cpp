// A backup on a disk that fails a sync or a rename: no success is said, the cause is
// named, and an earlier backup of the same name is kept whole. A disk that cannot sync
// a folder at all is excused, and the log says so once.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include "desk/core/backup/Backup.h"
#include "support/DiskLog.h"
#include "support/DiskSteps.h"
#include "support/Folders.h"
#include "support/TestArchive.h"

using pelorin::BackupSettings;
using pelorin::disk::Step;
using pelorin::test::DiskLog;
using pelorin::test::DiskSteps;
using pelorin::test::readAll;
using pelorin::test::RecordingMessages;
using pelorin::test::TestArchive;

namespace {

class BackupDiskFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    t.archive().close();  // as the main window does before the dialog
    backup = BackupSettings::forBackup(t.context().paths);
    ASSERT_TRUE(QDir(t.programFolder()).mkpath("Salvataggi"));
    target = backup.backupFolder + "PELORIN_131226.ZIP";
  }
  QStringList backups() const { return QDir(backup.backupFolder).entryList(QDir::Files | QDir::Hidden); }
  void writeEarlier() {
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kEarlier);
  }

  const QByteArray kEarlier = "il salvataggio di ieri";
  TestArchive t;
  BackupSettings backup;
  QString target;
};

}  // namespace

TEST_F(BackupDiskFailure, AFailedStepSaysNoSuccessNamesTheCauseAndKeepsTheEarlierBackup) {
  const struct {
    const char* what;
    Step step;
    const char* where;
    bool overEarlierOnly;  // a step taken only when there is an earlier backup
  } cases[] = {
      {"the zip's sync", Step::File, ".ZIP.tmp", false},
      {"the zip's rename", Step::Rename, ".ZIP.tmp", false},
      {"the earlier zip's second name", Step::Link, ".precedente", true},
      {"the folder's sync", Step::Folder, "Salvataggi", false},
  };
  for (const auto& c : cases) {
    for (const bool earlier : {true, false}) {
      if (c.overEarlierOnly && !earlier) continue;
      SCOPED_TRACE(std::string(c.what) + (earlier ? ", over an earlier backup" : ""));
      QFile::remove(target);
      if (earlier) writeEarlier();
      t.messages.clear();
      if (earlier) t.messages.answer(true);  // overwrite
      DiskSteps steps(t.programFolder());
      steps.failStep(c.step, EIO, c.where);

      EXPECT_FALSE(pelorin::runBackup(backup, target, t.messages));
      ASSERT_FALSE(t.messages.empty());
      EXPECT_EQ(t.messages.boxes().last().kind, RecordingMessages::Kind::Error);
      EXPECT_EQ(t.messages.lastText(),
                "Impossibile salvare il file " + QDir::toNativeSeparators(target) + ": errore del disco." +
                    (earlier ? "\rIl file precedente con lo stesso nome è rimasto com'era." : ""));
      if (earlier) {
        EXPECT_EQ(readAll(target), kEarlier);
        EXPECT_EQ(backups(), QStringList{"PELORIN_131226.ZIP"});
      } else {
        EXPECT_EQ(backups(), QStringList());
      }
    }
  }
}

// The earlier backup that cannot take its name back is not lost: the message says
// where it stayed.
TEST_F(BackupDiskFailure, AnEarlierBackupThatCannotTakeItsNameBackIsNamed) {
  writeEarlier();
  t.messages.answer(true);
  DiskSteps steps(t.programFolder());
  steps.failStep(Step::Folder, EIO, "Salvataggi");
  // Once the new zip has its name, the way back fails as well.
  steps.afterStep = [&](Step step, const QString& path) {
    if (step == Step::Rename && path.endsWith(".tmp")) steps.failStep(Step::Rename, EIO, ".precedente");
  };
  EXPECT_FALSE(pelorin::runBackup(backup, target, t.messages));
  EXPECT_TRUE(t.messages.lastText().endsWith("\rIl file precedente con lo stesso nome è conservato come " +
                                             QDir::toNativeSeparators(target) +
                                             ".precedente: per riaverlo, rinominarlo in PELORIN_131226.ZIP."))
      << t.messages.lastText().toStdString();
  EXPECT_EQ(readAll(target + ".precedente"), kEarlier);
}

// A USB stick's FAT has no links: the earlier backup moves aside instead, and comes
// back when the new one cannot take its name.
TEST_F(BackupDiskFailure, WithoutLinksTheEarlierBackupMovesAsideAndComesBack) {
  for (const bool renameFails : {false, true}) {
    SCOPED_TRACE(renameFails ? "the new zip's rename fails" : "all goes well");
    writeEarlier();
    t.messages.clear();
    t.messages.answer(true);
    DiskSteps steps(t.programFolder());
    steps.failStep(Step::Link, EPERM, ".precedente");
    if (renameFails) steps.failStep(Step::Rename, EIO, ".ZIP.tmp");
    EXPECT_EQ(pelorin::runBackup(backup, target, t.messages), !renameFails);
    EXPECT_TRUE(steps.inOrder(
        {"rename ~/Salvataggi/PELORIN_131226.ZIP -> ~/Salvataggi/PELORIN_131226.ZIP.precedente"}))
        << steps.lines().join(u'\n').toStdString();
    EXPECT_EQ(backups(), QStringList{"PELORIN_131226.ZIP"});
    EXPECT_EQ(readAll(target) == kEarlier, renameFails);
  }
}

// The folder made after asking, whose name the disk does not confirm: the backup
// stops with the cause and the folder is not left.
TEST_F(BackupDiskFailure, AFolderMadeThatTheDiskDoesNotConfirmIsToldAndTakenBack) {
  ASSERT_TRUE(QDir(backup.backupFolder).removeRecursively());
  t.messages.answer(true);  // create the missing folder
  DiskSteps steps(t.programFolder());
  steps.failStep(Step::Folder, EIO);
  EXPECT_FALSE(pelorin::runBackup(backup, target, t.messages));
  EXPECT_EQ(steps.lines(), QStringList{"failed folder ~"});
  EXPECT_EQ(t.messages.boxes().last().kind, RecordingMessages::Kind::Error);
  EXPECT_EQ(t.messages.lastText(),
            "Errore durante la creazione della directory " + backup.backupFolder + "\rErrore del disco.");
  EXPECT_FALSE(QFileInfo::exists(backup.backupFolder));
}

TEST_F(BackupDiskFailure, ADiskThatCannotSyncAFolderIsExcusedAndTheLogSaysSoOnce) {
  const DiskLog log(t.programFolder() + "/pelorin.log");
  DiskSteps steps(t.programFolder());
  steps.failStep(Step::Folder, EINVAL, "Salvataggi", -1);
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "over the earlier backup" : "a new backup");
    t.messages.clear();
    if (earlier) t.messages.answer(true);
    EXPECT_TRUE(pelorin::runBackup(backup, target, t.messages));
    EXPECT_TRUE(t.messages.lastText().startsWith("Salvataggio archivio eseguito con successo."))
        << t.messages.lastText().toStdString();
    EXPECT_EQ(backups(), QStringList{"PELORIN_131226.ZIP"});
  }
  EXPECT_EQ(log.cannotSyncLines(), 1);
}
