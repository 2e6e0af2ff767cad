// A write to the archive ends one of three ways, whether a transaction commits it or it
// is a statement of its own: done; done, but the sync of the data folder that follows
// the journal's removal failed, so the disk did not confirm it; not done, and then
// nothing of it stays. That sync is the disk layer's, so a disk that cannot sync a
// folder at all is excused there as everywhere.

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <optional>

#include <sqlite3.h>

#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveFolderSync.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "support/DiskLog.h"
#include "support/DiskSteps.h"
#include "support/ReadingProgram.h"
#include "support/TestArchive.h"

namespace pelorin::test {
namespace {

enum class Fault { None, FolderSync, FolderCannotSync, Reader };

const QString kInsert = QStringLiteral("INSERT INTO COMUNI (CODICE, NOME) VALUES ('Z999', 'PROVA')");

// The write, in a transaction of its own or as a statement alone; its error in `error`.
ArchiveWrite write(const QSqlDatabase& db, bool alone, QSqlError& error) {
  if (alone) {
    QSqlQuery q(db);
    q.exec(kInsert);
    error = q.lastError();
    return archiveWriteOf(error);
  }
  ArchiveTransaction transaction(db);
  if (!transaction.begin()) {
    error = transaction.error();
    return ArchiveWrite::NotDone;
  }
  QSqlQuery q(db);
  if (!q.exec(kInsert)) return ArchiveWrite::NotDone;
  const ArchiveWrite written = transaction.commit();
  error = transaction.error();
  EXPECT_FALSE(transaction.active());
  return written;
}

TEST(ArchiveTransaction, ACommitIsDoneDoneButNotConfirmedOrNotDone) {
  const struct {
    const char* what;
    Fault fault;
    ArchiveWrite written;
    int logLines;  // the disk layer's excuse, said once
  } cases[] = {
      {"nothing fails", Fault::None, ArchiveWrite::Done, 0},
      {"the folder's sync after the journal's removal fails", Fault::FolderSync,
       ArchiveWrite::DiskUnconfirmed, 0},
      {"a disk that cannot sync a folder", Fault::FolderCannotSync, ArchiveWrite::Done, 1},
      {"another program reads at the commit", Fault::Reader, ArchiveWrite::NotDone, 0},
  };
  for (const auto& c : cases) {
    for (const bool alone : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (alone ? ", a statement alone" : ", a transaction"));
      TestArchive t;
      ASSERT_TRUE(t.ok()) << t.error().toStdString();
      t.waitBriefly();
      const DiskLog log(t.programFolder() + "/pelorin.log");
      QSqlError error;
      ArchiveWrite written;
      {
        DiskSteps steps(t.programFolder());
        if (c.fault == Fault::FolderSync) steps.failStep(disk::Step::Folder, EIO, "dati");
        if (c.fault == Fault::FolderCannotSync) steps.failStep(disk::Step::Folder, EINVAL, "dati");
        std::optional<ReadingProgram> reader;
        if (c.fault == Fault::Reader) {
          ASSERT_TRUE(reader.emplace(t.context().paths.archiveFile()).ok());
        }
        written = write(t.db(), alone, error);
        // The journal goes, by commit or rollback, and the disk layer syncs the data folder.
        const QString synced = c.fault == Fault::FolderSync ? "failed folder ~/dati" : "folder ~/dati";
        EXPECT_EQ(steps.lines().count(synced), 1) << steps.lines().join("\n").toStdString();
      }
      EXPECT_EQ(written, c.written) << error.text().toStdString();
      EXPECT_EQ(t.count("COMUNI"), c.written == ArchiveWrite::NotDone ? 0 : 1);
      EXPECT_EQ(log.cannotSyncLines(), c.logLines);
      if (c.written == ArchiveWrite::DiskUnconfirmed) {
        EXPECT_EQ(error.nativeErrorCode().toInt(), SQLITE_IOERR_DIR_FSYNC);
        EXPECT_EQ(lastArchiveFolderSyncError(), EIO);
      }
      if (c.written == ArchiveWrite::NotDone) {
        EXPECT_TRUE(archiveErrorText(error).contains("in uso da un altro programma"))
            << archiveErrorText(error).toStdString();
      }
      // Nothing is left open: the next write is done.
      ASSERT_TRUE(t.exec("DELETE FROM COMUNI"));
      EXPECT_EQ(write(t.db(), alone, error), ArchiveWrite::Done) << error.text().toStdString();
    }
  }
}

TEST(ArchiveTransaction, ATransactionLeftWithoutItsCommitLeavesNothing) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  {
    ArchiveTransaction transaction(t.db());
    ASSERT_TRUE(transaction.begin(ArchiveTransaction::Lock::Immediate));
    ASSERT_TRUE(t.exec(kInsert));
  }
  EXPECT_EQ(t.count("COMUNI"), 0);
  ArchiveTransaction next(t.db());
  EXPECT_TRUE(next.begin(ArchiveTransaction::Lock::Exclusive)) << next.error().text().toStdString();
}

}  // namespace
}  // namespace pelorin::test
