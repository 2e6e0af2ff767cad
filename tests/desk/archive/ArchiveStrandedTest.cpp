// At the next start, the note beside the archive is followed and nothing else is
// touched: side files go back only where the note's replace did not take place, a kept
// copy alone is never taken for a replace, and where the disk does not confirm the side
// files' return the kept name and the note stay for the start after.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <cerrno>

#include "desk/core/archive/ArchiveStranded.h"
#include "support/KeptCopies.h"

using namespace pelorin::test::keeping;

// At the next start only a replace's note puts side files back, and only where its kept
// name still holds the archive itself; the kept name and the note then go. A note whose
// replace was done (a power cut brought it back) just goes. A copy kept by the damage
// check, its journal copied too, is no replace: though the archive's own journal has
// gone since, the copy stays whole under its name. A note that cannot be followed
// stops the start and touches nothing.
TEST(ArchiveStranded, AtStartOnlyAReplacesNotePutsSideFilesBack) {
  enum class Before {
    DamageCopy,
    CutShortOnACopy,
    DoneNoteBack,
    DoneBySameBytesNoteBack,
    NoteNamesTheArchive
  };
  const QString replaced = QString("archivio-sostituito-") + kStamp + ".db";
  const QString damaged = QString("archivio-danneggiato-") + kStamp + ".db";
  const struct {
    const char* what;
    Before before;
    bool opens;
    QStringList after;  // the folder's files
    bool putBack;       // the journal went back beside the archive
  } cases[] = {
      {"a copy the damage check kept",
       Before::DamageCopy,
       true,
       {damaged, damaged + "-journal", "archivio.db", "nuovo.db"},
       false},
      {"a replace cut short, the archive kept by a copy",
       Before::CutShortOnACopy,
       true,
       {"archivio.db", "archivio.db-journal", "nuovo.db"},
       true},
      {"a replace done, its note back after a power cut",
       Before::DoneNoteBack,
       true,
       {replaced, replaced + "-journal", "archivio.db"},
       false},
      {"the same, the new archive of the same bytes",
       Before::DoneBySameBytesNoteBack,
       true,
       {replaced, replaced + "-journal", "archivio.db"},
       false},
      {"a note naming the archive itself",
       Before::NoteNamesTheArchive,
       false,
       {"archivio.db", "archivio.db-journal", "archivio.db.spostati", "nuovo.db"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    QTemporaryDir aside;
    ASSERT_TRUE(dir.isValid() && aside.isValid());
    const QString archive = dir.filePath("archivio.db");
    const QString note = archive + ".spostati";
    writeFile(archive, "archivio");
    writeFile(archive + "-journal", "giornale");
    writeFile(dir.filePath("nuovo.db"), c.before == Before::DoneBySameBytesNoteBack ? "archivio" : "nuovo");
    {
      DiskSteps steps(dir.path());
      ArchiveReplacement keeping(archive, kReplacedLabel, kNow);
      switch (c.before) {
        case Before::DamageCopy: {
          QString why;
          ASSERT_FALSE(pelorin::copyArchive(archive, kDamagedLabel, kNow, why).isEmpty())
              << why.toStdString();
          // Not hot, the archive's journal is deleted by SQLite, the file left as it is.
          ASSERT_TRUE(QFile::remove(archive + "-journal"));
          break;
        }
        case Before::CutShortOnACopy:
          steps.failStep(Step::Link, EPERM);
          steps.failStep(Step::Rename, EIO, "nuovo.db");
          steps.afterStep = [&](Step step, const QString& path) {
            if (step == Step::Rename && path.endsWith("archivio.db-journal"))
              steps.failStep(Step::Rename, EACCES, "-journal");
          };
          ASSERT_TRUE(keeping.keep());
          ASSERT_EQ(keeping.replaceBy(dir.filePath("nuovo.db")), ArchiveReplacement::Result::Stranded);
          break;
        case Before::DoneNoteBack:
        case Before::DoneBySameBytesNoteBack:
          // The note as the disk had it when the journal moved, back after the replace.
          steps.afterStep = [&](Step step, const QString& path) {
            if (step == Step::Rename && path.endsWith(".spostati.nuovo")) {
              QFile::remove(aside.filePath("nota"));
              ASSERT_TRUE(QFile::copy(note, aside.filePath("nota")));
            }
          };
          ASSERT_TRUE(keeping.keep());
          ASSERT_EQ(keeping.replaceBy(dir.filePath("nuovo.db")), ArchiveReplacement::Result::Replaced);
          ASSERT_FALSE(QFile::exists(note));
          ASSERT_TRUE(QFile::copy(aside.filePath("nota"), note));
          break;
        case Before::NoteNamesTheArchive: writeFile(note, "archivio.db\ncollegamento\n-journal\n"); break;
      }
    }
    // The next start is another run: the disk as this run left it, played back.
    QTemporaryDir next;
    ASSERT_TRUE(next.isValid());
    DiskCuts disk(dir.path());
    disk.take(Step::File, "now");
    DiskCuts::playBack(disk.cuts().first(), next.path());
    const QString again = next.filePath("archivio.db");
    const pelorin::PutBack back = pelorin::putBackLeftover(again);
    EXPECT_EQ(back.whole, c.opens);
    EXPECT_EQ(pelorin::archiveStranded(again), !c.opens);
    EXPECT_EQ(filesIn(next.path()), c.after) << filesIn(next.path()).join(" ").toStdString();
    EXPECT_EQ(back.done.size(), c.putBack ? 1 : 0) << back.done.join("\n").toStdString();
    for (const QString& name : c.after) {
      if (name.endsWith("-journal")) {
        EXPECT_EQ(readAll(next.filePath(name)), "giornale") << name.toStdString();
      }
    }
    if (c.before == Before::DoneNoteBack) {
      EXPECT_EQ(readAll(again), "nuovo");
    }
    if (c.opens) continue;
    EXPECT_EQ(
        pelorin::strandedText(again),
        QString::fromUtf8("Non è stato possibile leggere quali file di lavoro dell'archivio %1 sono stati "
                          "spostati da una sostituzione non conclusa (contenuto non valido).\r"
                          "Senza di essi l'archivio potrebbe non essere integro: il programma non lo "
                          "aprirà.\r"
                          "Chiudere il programma e chiamare l'assistenza, senza spostare né cancellare i "
                          "file della cartella %2.")
            .arg(again, next.path()));
  }
}

// A journal put back whose return the disk did not confirm: the kept name and the note
// stay, the archive opens (its journal is beside it by name), and the start after
// finishes the job; until then nothing is taken for done.
TEST(ArchiveStranded, SideFilesWhoseReturnTheDiskDidNotConfirmKeepTheirNoteForTheNextStart) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString archive = dir.filePath("archivio.db");
  const QString kept = dir.filePath(QString("archivio-sostituito-") + kStamp + ".db");
  writeFile(archive, "archivio");
  ASSERT_EQ(::link(QFile::encodeName(archive).constData(), QFile::encodeName(kept).constData()), 0);
  writeFile(kept + "-journal", "giornale");
  writeFile(archive + ".spostati",
            QByteArray("archivio-sostituito-") + kStamp + ".db\ncollegamento\nsostituzione\n-journal\n");
  {
    DiskSteps steps(dir.path());
    steps.failStep(Step::Folder, EIO);
    const pelorin::PutBack back = pelorin::putBackLeftover(archive);
    EXPECT_TRUE(back.whole);
    EXPECT_EQ(back.unconfirmed, EIO);
    EXPECT_EQ(back.done.size(), 2) << back.done.join("\n").toStdString();
    EXPECT_TRUE(steps.inOrder(
        {"rename ~/archivio-sostituito-" + QString(kStamp) + ".db-journal -> ~/archivio.db-journal",
         "failed folder ~"}))
        << steps.lines().join("\n").toStdString();
  }
  EXPECT_FALSE(pelorin::archiveStranded(archive));
  EXPECT_EQ(filesIn(dir.path()), QStringList({QFileInfo(kept).fileName(), "archivio.db",
                                              "archivio.db-journal", "archivio.db.spostati"}));
  EXPECT_EQ(readAll(archive + "-journal"), "giornale");
  const pelorin::PutBack after = pelorin::putBackLeftover(archive);
  EXPECT_TRUE(after.whole);
  EXPECT_EQ(after.unconfirmed, 0);
  EXPECT_EQ(filesIn(dir.path()), QStringList({"archivio.db", "archivio.db-journal"}));
  EXPECT_EQ(readAll(archive), "archivio");
}
