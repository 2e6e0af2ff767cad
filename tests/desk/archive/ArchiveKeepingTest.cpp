// An archive kept under a second name: names that never take another file's place,
// a copy only where the disk gives no links, the side files carried along; every
// failing step of a replace ends in one of its results, and the disk says which.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cerrno>

#include "desk/core/archive/ArchiveKeeping.h"
#include "desk/core/archive/ArchiveWholeCheck.h"
#include "desk/core/context/SystemErrorText.h"
#include "support/DamagedArchives.h"
#include "support/DiskSteps.h"
#include "support/Folders.h"

using pelorin::ArchiveReplacement;
using pelorin::kDamagedLabel;
using pelorin::kReplacedLabel;
using pelorin::disk::Step;
using pelorin::test::DiskSteps;
using pelorin::test::readAll;

namespace {

// The program's clock at the time of these tests, and the stamp it gives kept names.
const QDateTime kNow(QDate(2026, 12, 15), QTime(9, 30, 0));
constexpr const char* kStamp = "20261215093000";

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList filesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

ino_t inodeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

// The premise of the tests that keep an archive with its journal: the dead commit's
// rows are in the file, and only its journal takes them back.
TEST(ArchiveKeeping, PremiseAnArchiveCutInTheMiddleOfACommitIsWholeOnlyWithItsJournal) {
  pelorin::test::TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  t.addDocuments(30);
  t.archive().close();
  const QString file = t.context().paths.archiveFile();
  pelorin::test::dieHalfWayThroughACommit(file);
  const QString bare = t.folder("senza") + "/archivio.db";
  ASSERT_TRUE(QFile::copy(file, bare));
  const pelorin::test::ArchiveLook without = pelorin::test::lookInto(bare);
  EXPECT_TRUE(without.integrity != QStringList{"ok"} || without.documents > 30)
      << without.integrity.join("|").toStdString() << " / " << without.documents;
  const pelorin::test::ArchiveLook with = pelorin::test::lookInto(file);
  EXPECT_EQ(with.integrity, QStringList{"ok"}) << with.integrity.join("|").toStdString();
  EXPECT_EQ(with.documents, 30);
}

// Keeps within one second each take a name of their own, numbered in the order they
// came, past any name another file holds, a journal left alone included; nothing
// that was there is touched.
TEST(ArchiveKeeping, KeepsWithinOneSecondAllSurviveAndSortByAge) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString archive = dir.filePath("archivio.db");
  const QString stem = dir.filePath(QString("archivio-danneggiato-") + kStamp);
  writeFile(archive, "primo");
  QStringList kept;
  for (const char* next : {"secondo", "terzo", "quarto"}) {
    ArchiveReplacement keeping(archive, kDamagedLabel, kNow);
    ASSERT_TRUE(keeping.keep()) << keeping.why().toStdString();
    writeFile(dir.filePath("nuovo.db"), next);
    ASSERT_EQ(keeping.replaceBy(dir.filePath("nuovo.db")), ArchiveReplacement::Result::Replaced);
    kept << keeping.kept();
    // A journal of someone else's under the next name: that name is not free.
    if (kept.size() == 1) writeFile(stem + "-02.db-journal", "giornale di un altro");
  }
  QString why;
  kept << pelorin::copyArchive(archive, kDamagedLabel, kNow, why);
  EXPECT_EQ(kept, QStringList({stem + ".db", stem + "-03.db", stem + "-04.db", stem + "-05.db"}))
      << kept.join(" ").toStdString() << why.toStdString();
  EXPECT_EQ(readAll(kept[0]), "primo");
  EXPECT_EQ(readAll(kept[1]), "secondo");
  EXPECT_EQ(readAll(kept[2]), "terzo");
  EXPECT_EQ(readAll(kept[3]), "quarto");
  EXPECT_EQ(readAll(archive), "quarto");
  EXPECT_EQ(readAll(stem + "-02.db-journal"), "giornale di un altro");
  EXPECT_EQ(filesIn(dir.path()).size(), 6);
}

// A second name where the disk gives links; a synced copy where it refuses them; any
// other error stops the keeping with its cause, leaving nothing behind.
TEST(ArchiveKeeping, ACopyIsKeptOnlyWhereLinksAreRefused) {
  enum Kept { Linked, Copied, None };
  const struct {
    int error;  // the link's
    Kept kept;
  } cases[] = {{0, Linked},       {EPERM, Copied}, {EXDEV, Copied}, {EMLINK, Copied},
               {ENOTSUP, Copied}, {EIO, None},     {ENOSPC, None},  {EACCES, None}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString archive = dir.filePath("archivio.db");
    writeFile(archive, "archivio");
    DiskSteps steps(dir.path());
    if (c.error != 0) steps.failStep(Step::Link, c.error);
    ArchiveReplacement keeping(archive, kReplacedLabel, kNow);
    const bool kept = keeping.keep();
    if (c.kept == None) {
      EXPECT_FALSE(kept);
      EXPECT_TRUE(keeping.why().endsWith(pelorin::fileWriteErrorText(c.error)))
          << keeping.why().toStdString();
      EXPECT_EQ(filesIn(dir.path()), QStringList{"archivio.db"});
      continue;
    }
    ASSERT_TRUE(kept) << keeping.why().toStdString();
    EXPECT_EQ(readAll(keeping.kept()), "archivio");
    EXPECT_EQ(inodeOf(keeping.kept()) == inodeOf(archive), c.kept == Linked);
    EXPECT_EQ(steps.lines().filter("copy ").size(), c.kept == Copied ? 1 : 0)
        << steps.lines().join("\n").toStdString();
  }
}

// The damage check's copy: the archive stays in use, so its bytes and its side files'
// are copied, never linked; the same files found again name the copy kept earlier,
// and a copy that fails leaves nothing of itself.
TEST(ArchiveKeeping, TheDamagedArchivesCopyTakesItsSideFilesAndIsMadeOnce) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString archive = dir.filePath("archivio.db");
  writeFile(archive, "archivio danneggiato");
  writeFile(archive + "-wal", "pagine ancora da riportare");
  DiskSteps steps(dir.path());
  QString why;
  const QString kept = pelorin::keepDamagedCopy(archive, kNow, why);
  ASSERT_FALSE(kept.isEmpty()) << why.toStdString();
  EXPECT_EQ(readAll(kept), "archivio danneggiato");
  EXPECT_EQ(readAll(kept + "-wal"), "pagine ancora da riportare");
  EXPECT_NE(inodeOf(kept), inodeOf(archive));
  EXPECT_TRUE(steps.lines().filter("link ").isEmpty());
  EXPECT_EQ(pelorin::keepDamagedCopy(archive, kNow.addSecs(60), why), kept);

  // The side file changed: a new copy, and this one fails on the side file.
  writeFile(archive + "-wal", "altre pagine");
  steps.failStep(Step::Copy, ENOSPC, "-wal");
  EXPECT_EQ(pelorin::keepDamagedCopy(archive, kNow, why), QString());
  EXPECT_TRUE(why.startsWith("impossibile copiare i file di lavoro dell'archivio " + archive +
                             " accanto alla copia "))
      << why.toStdString();
  EXPECT_TRUE(why.endsWith(pelorin::fileWriteErrorText(ENOSPC))) << why.toStdString();
  EXPECT_FALSE(why.contains("-wal")) << why.toStdString();
  EXPECT_EQ(filesIn(dir.path()),
            QStringList({"archivio-danneggiato-20261215093000.db",
                         "archivio-danneggiato-20261215093000.db-wal", "archivio.db", "archivio.db-wal"}));
}

// Every step of a replace failing in turn, over an archive whose last commit died half
// way. Wherever the disk fails before the new file holds the archive's name, the
// archive and its journal stay as they were, byte for byte, and nothing is kept
// beside them; once it holds the name, the replaced archive is kept with its journal.
// The journal moves only once the note that names it is on the disk. A journal that
// cannot go back leaves the archive stranded, with the words that say where it lies,
// and the note, by which it is put back before the next open.
TEST(ArchiveKeeping, EachFailingStepOfAReplaceEndsInOneResultAndTheDiskShowsWhich) {
  pelorin::test::TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  t.addDocuments(30);
  t.archive().close();
  const QString archive = t.context().paths.archiveFile();
  pelorin::test::dieHalfWayThroughACommit(archive);
  const QString dati = QDir::cleanPath(t.context().paths.dati());
  const QString fresh = dati + "/nuovo.db";
  const QString kept = dati + "/archivio-sostituito-" + kStamp + ".db";
  const QByteArray bytes = readAll(archive);
  const QByteArray journal = readAll(archive + "-journal");
  const QString note = archive + ".spostati";
  const QStringList noteThenJournal{
      "rename ~/dati/archivio.db.spostati.nuovo -> ~/dati/archivio.db.spostati", "folder ~/dati",
      QString("rename ~/dati/archivio.db-journal -> ~/dati/archivio-sostituito-") + kStamp + ".db-journal"};

  enum class Ends { NotKept, Unchanged, NotRecorded, Stranded };
  using Fault = DiskSteps::Fault;
  const struct {
    const char* what;
    QList<Fault> atOnce;
    QList<Fault> later;   // once a file whose name ends with `trigger` has been renamed
    const char* trigger;  // empty: nothing later
    Ends ends;
    QString cause;
    bool moved;  // the journal went beside the kept name
  } cases[] = {
      {"link", {{Step::Link, EIO, ""}}, {}, "", Ends::NotKept, "errore del disco", false},
      {"link's folder", {{Step::Folder, EIO, "dati"}}, {}, "", Ends::NotKept, "errore del disco", false},
      {"copy where links are refused",
       {{Step::Link, EPERM, ""}, {Step::Copy, ENOSPC, ""}},
       {},
       "",
       Ends::NotKept,
       pelorin::fileWriteErrorText(ENOSPC),
       false},
      {"note's sync",
       {{Step::File, EIO, "spostati"}},
       {},
       "",
       Ends::Unchanged,
       "impossibile annotare accanto a " + archive + " i file di lavoro da spostare: errore del disco",
       false},
      {"note's folder",
       {},
       {{Step::Folder, EIO, "dati"}},
       "spostati.nuovo",
       Ends::Unchanged,
       "impossibile annotare accanto a " + archive + " i file di lavoro da spostare: errore del disco",
       false},
      {"journal's move",
       {{Step::Rename, EIO, "-journal"}},
       {},
       "",
       Ends::Unchanged,
       QString::fromUtf8("impossibile mettere da parte i file di lavoro dell'archivio ") + archive +
           ": errore del disco",
       false},
      {"new file's sync", {{Step::File, EIO, "nuovo.db"}}, {}, "", Ends::Unchanged, "errore del disco", true},
      {"new file's rename",
       {{Step::Rename, EIO, "nuovo.db"}},
       {},
       "",
       Ends::Unchanged,
       "errore del disco",
       true},
      {"folder once the journal went back",
       {{Step::Rename, EIO, "nuovo.db"}},
       {{Step::Folder, EIO, "dati"}},
       "sostituito-20261215093000.db-journal",
       Ends::Unchanged,
       QString::fromUtf8("L'archivio è stato rimesso com'era, ma il disco non ha confermato di aver "
                         "registrato la cartella ") +
           dati + ": errore del disco",
       true},
      {"folder after the rename", {}, {{Step::Folder, EIO, "dati"}}, "nuovo.db", Ends::NotRecorded, "", true},
      {"journal's way back",
       {},
       {{Step::Rename, EIO, "nuovo.db"}, {Step::Rename, EACCES, "-journal"}},
       "archivio.db-journal",
       Ends::Stranded,
       "",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& name : filesIn(dati)) QFile::remove(dati + "/" + name);
    writeFile(archive, bytes);
    writeFile(archive + "-journal", journal);
    writeFile(fresh, "nuovo");
    ArchiveReplacement keeping(archive, kReplacedLabel, kNow);
    Ends ended = Ends::NotKept;
    {
      DiskSteps steps(t.programFolder());
      steps.failSteps(c.atOnce);
      steps.failStepsAfterRename(c.trigger, c.later);
      if (keeping.keep()) {
        using Result = ArchiveReplacement::Result;
        const Result result = keeping.replaceBy(fresh);
        ASSERT_NE(result, Result::Replaced);
        ended = result == Result::Unchanged     ? Ends::Unchanged
                : result == Result::NotRecorded ? Ends::NotRecorded
                                                : Ends::Stranded;
      }
      EXPECT_EQ(steps.lines().filter("failed ").size(), c.atOnce.size() + c.later.size())
          << steps.lines().join("\n").toStdString();
      EXPECT_EQ(steps.inOrder(noteThenJournal), c.moved) << steps.lines().join("\n").toStdString();
      EXPECT_EQ(steps.at(noteThenJournal.last()) >= 0, c.moved) << steps.lines().join("\n").toStdString();
    }
    EXPECT_EQ(ended, c.ends) << keeping.why().toStdString();
    EXPECT_TRUE(keeping.why().contains(c.cause)) << keeping.why().toStdString();
    EXPECT_FALSE(keeping.why().contains("-journal")) << keeping.why().toStdString();
    EXPECT_EQ(pelorin::archiveStranded(archive), c.ends == Ends::Stranded);
    if (c.ends == Ends::NotRecorded) {
      EXPECT_EQ(filesIn(dati), QStringList({QFileInfo(kept).fileName(),
                                            QFileInfo(kept).fileName() + "-journal", "archivio.db"}));
      EXPECT_EQ(readAll(archive), "nuovo");
      EXPECT_EQ(keeping.kept(), kept);
      EXPECT_EQ(pelorin::test::lookInto(kept).documents, 30);
      continue;
    }
    if (c.ends == Ends::Stranded) {
      EXPECT_EQ(
          pelorin::strandedText(archive),
          QString::fromUtf8("Non è stato possibile rimettere accanto all'archivio %1 il suo file di lavoro, "
                            "rimasto come %2-journal (permesso negato).\r"
                            "Senza di esso l'archivio non è integro: il programma non lo aprirà finché quel "
                            "file non sarà tornato al suo posto.\r"
                            "Chiudere il programma e chiamare l'assistenza, senza spostare né cancellare i "
                            "file della cartella %3: a ogni avvio il programma prova a rimetterlo al suo "
                            "posto.")
              .arg(archive, kept, dati));
      EXPECT_EQ(readAll(archive), bytes);
      EXPECT_FALSE(QFile::exists(archive + "-journal"));
      EXPECT_EQ(readAll(kept + "-journal"), journal);
      EXPECT_TRUE(QFile::exists(note));
      // Before the next open the journal goes back, the note goes, and the archive is
      // whole again.
      QStringList done;
      ASSERT_TRUE(pelorin::putBackStrandedSideFiles(archive, done));
      EXPECT_EQ(done, QStringList{QString::fromUtf8("Rimesso accanto all'archivio %1 il suo file di lavoro, "
                                                    "rimasto come %2-journal")
                                      .arg(archive, kept)});
    }
    EXPECT_EQ(filesIn(dati), QStringList({"archivio.db", "archivio.db-journal", "nuovo.db"}));
    EXPECT_TRUE(readAll(archive) == bytes);
    EXPECT_TRUE(readAll(archive + "-journal") == journal);
    const pelorin::test::ArchiveLook look = pelorin::test::lookInto(archive);
    EXPECT_EQ(look.integrity, QStringList{"ok"}) << look.integrity.join("|").toStdString();
    EXPECT_EQ(look.documents, 30);
  }
}

// Where there is no archive yet nothing is kept, and a journal left without its
// archive never meets the new file: it goes, and the folder records it, before the new
// file takes the name.
TEST(ArchiveKeeping, WithoutAnArchiveNothingIsKeptAndOrphanSideFilesGoFirst) {
  const struct {
    const char* what;
    QList<DiskSteps::Fault> faults;
    bool orphanIsAFolder;  // a folder that cannot go by the name of a journal
    ArchiveReplacement::Result result;
    QString cause;
  } cases[] = {
      {"all goes well", {}, false, ArchiveReplacement::Result::Replaced, ""},
      {"an orphan that cannot go",
       {},
       true,
       ArchiveReplacement::Result::Unchanged,
       "impossibile eliminare i file di lavoro rimasti senza l'archivio "},
      {"the new file's rename",
       {{Step::Rename, EIO, "nuovo"}},
       false,
       ArchiveReplacement::Result::Unchanged,
       "impossibile creare "},
      {"the folder after the rename",
       {{Step::Folder, EIO, ""}},
       false,
       ArchiveReplacement::Result::NotRecorded,
       "errore del disco"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString archive = dir.filePath("archivio.db");
    if (c.orphanIsAFolder) {
      ASSERT_TRUE(QDir().mkpath(archive + "-journal/dentro"));
    } else {
      writeFile(archive + "-journal", "giornale senza archivio");
    }
    writeFile(archive + "-wal", "pagine senza archivio");
    writeFile(dir.filePath("nuovo.db"), "nuovo");
    DiskSteps steps(dir.path());
    ArchiveReplacement keeping(archive, kReplacedLabel, kNow);
    ASSERT_TRUE(keeping.keep());
    EXPECT_EQ(keeping.kept(), QString());
    if (c.result == ArchiveReplacement::Result::NotRecorded) {
      steps.afterStep = [&](Step step, const QString& path) {
        if (step == Step::Rename && path.endsWith("nuovo.db")) steps.failSteps(c.faults);
      };
    } else {
      steps.failSteps(c.faults);
    }
    EXPECT_EQ(keeping.replaceBy(dir.filePath("nuovo.db")), c.result);
    EXPECT_TRUE(keeping.why().contains(c.cause)) << keeping.why().toStdString();
    EXPECT_FALSE(keeping.why().contains("-journal")) << keeping.why().toStdString();
    if (c.orphanIsAFolder) {
      EXPECT_EQ(filesIn(dir.path()), QStringList({"archivio.db-wal", "nuovo.db"}));
      continue;
    }
    const bool renamed = c.result != ArchiveReplacement::Result::Unchanged;
    EXPECT_EQ(filesIn(dir.path()), QStringList{renamed ? "archivio.db" : "nuovo.db"});
    EXPECT_TRUE(steps.inOrder({"folder ~", "file ~/nuovo.db"})) << steps.lines().join("\n").toStdString();
  }
}

// At the next start only a replace's note puts side files back, and only where its kept
// name still holds the archive itself; the kept name and the note then go. A note whose
// replace was done (a power cut brought it back) just goes. A copy kept by the damage
// check, its journal copied too, is no replace: though the archive's own journal has
// gone since, the copy stays whole under its name. A note that cannot be followed
// stops the start and touches nothing.
TEST(ArchiveKeeping, AtStartOnlyAReplacesNotePutsSideFilesBack) {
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
    QStringList done;
    EXPECT_EQ(pelorin::putBackStrandedSideFiles(archive, done), c.opens);
    EXPECT_EQ(filesIn(dir.path()), c.after) << filesIn(dir.path()).join(" ").toStdString();
    EXPECT_EQ(done.size(), c.putBack ? 1 : 0) << done.join("\n").toStdString();
    for (const QString& name : c.after) {
      if (name.endsWith("-journal")) {
        EXPECT_EQ(readAll(dir.filePath(name)), "giornale") << name.toStdString();
      }
    }
    if (c.before == Before::DoneNoteBack) {
      EXPECT_EQ(readAll(archive), "nuovo");
    }
    if (c.opens) continue;
    EXPECT_EQ(
        pelorin::strandedText(archive),
        QString::fromUtf8("Non è stato possibile leggere quali file di lavoro dell'archivio %1 sono stati "
                          "spostati da una sostituzione non conclusa (contenuto non valido).\r"
                          "Senza di essi l'archivio potrebbe non essere integro: il programma non lo "
                          "aprirà.\r"
                          "Chiudere il programma e chiamare l'assistenza, senza spostare né cancellare i "
                          "file della cartella %2.")
            .arg(archive, dir.path()));
  }
}
