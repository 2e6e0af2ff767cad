// An archive stranded in this run, through the core and no window: nothing connects
// it, and each work on its files is refused by the one door, headed by the work
// refused, then the stranded words once; the disk is left as it was.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

#include "desk/core/archive/ArchiveStranded.h"
#include "desk/core/archive/whole/ArchiveOffline.h"
#include "desk/core/archive/whole/ArchiveTables.h"
#include "desk/core/archive/whole/TableRepair.h"
#include "desk/core/backup/Backup.h"
#include "desk/core/backup/Restore.h"
#include "support/Folders.h"
#include "support/TestArchive.h"

using pelorin::test::filesBelow;
using pelorin::test::readAll;
using pelorin::test::RecordingMessages;

TEST(StrandedArchive, EachWorkOnItIsRefusedWithItsHeadingAndTheDiskIsLeftAsItWas) {
  pelorin::test::TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  t.addDocuments(3);
  const QString archive = t.context().paths.archiveFile();
  // A backup made while the archive was whole, for the restore to be refused.
  const pelorin::BackupSettings backup = pelorin::BackupSettings::forBackup(t.context().paths);
  ASSERT_TRUE(QDir().mkpath(backup.backupFolder));
  const QString saved = backup.backupFolder + "PELORIN.ZIP";
  ASSERT_TRUE(pelorin::runBackup(backup, saved, t.messages));
  t.archive().close();
  // Stranded at start: the note of a replace cut short cannot be read.
  {
    QFile note(archive + ".spostati");
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("?");
  }
  ASSERT_FALSE(pelorin::putBackLeftover(archive).whole);
  const QString words = pelorin::strandedText(archive);
  ASSERT_FALSE(words.isEmpty());
  const QStringList files = filesBelow(t.programFolder());
  const QByteArray bytes = readAll(archive);

  pelorin::ArchiveTables tables(t.archive(), t.messages);
  // Each work as the core runs it; what it told, in a box or in its result.
  const struct {
    const char* what;
    std::function<QString()> run;
    QString told;
  } works[] = {
      {"connecting the archive", [&] { return t.archive().open().message; }, words},
      {"opening a table", [&] { return tables.openTableWithRepair("ORVEL").message; }, words},
      {"a backup, whatever window called",
       [&] {
         EXPECT_FALSE(pelorin::runBackup(backup, backup.backupFolder + "ALTRO.ZIP", t.messages));
         return t.messages.lastText();
       },
       "Salvataggio non eseguito.\r" + words},
      {"a restore",
       [&] {
         EXPECT_FALSE(
             pelorin::runRestore(pelorin::BackupSettings::forRestore(t.context().paths), saved, t.messages));
         return t.messages.lastText();
       },
       "Ripristino non eseguito.\r" + words},
      {"the repair's dialog",
       [&] {
         const pelorin::ArchiveOffline offline(t.archive(), tables, t.messages, pelorin::ArchiveJob::Repair);
         EXPECT_FALSE(offline.allowed());
         return offline.refusal();
       },
       QString::fromUtf8("Riparazione non eseguita.\r") + words},
      {"a table's repair", [&] { return pelorin::TableRepair(t.archive()).repair("ORVEL", nullptr); },
       "Tabella ORVEL: Errore durante la riparazione.\n" + QString(words).replace(u'\r', u'\n')},
  };
  for (const auto& w : works) {
    SCOPED_TRACE(w.what);
    t.messages.clear();
    EXPECT_EQ(w.run(), w.told);
    // At most the one box of the refusal: the door's closing says nothing more.
    EXPECT_LE(t.messages.boxes().size(), 1);
    for (const RecordingMessages::Box& box : t.messages.boxes())
      EXPECT_EQ(box.kind, RecordingMessages::Kind::Error);
    EXPECT_FALSE(t.archive().isOpen());
    EXPECT_EQ(filesBelow(t.programFolder()), files);
    EXPECT_TRUE(readAll(archive) == bytes);
  }
}
