// An archive replaced by another file: every failing step ends in one of the results,
// and the disk says which; a power cut at any step leaves the next start a whole
// archive, and a kept name only where the replace took place.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

#include "desk/core/context/SystemErrorText.h"
#include "support/DamagedArchives.h"
#include "support/KeptCopies.h"

using namespace pelorin::test::keeping;

namespace {

void emptyFolder(const QString& folder) {
  for (const QString& name : filesIn(folder)) QFile::remove(folder + "/" + name);
}

}  // namespace

// Every step of a replace failing in turn, over an archive whose last commit died half
// way. Wherever the disk fails before the new file holds the archive's name, the
// archive and its journal stay as they were, byte for byte, and nothing is kept beside
// them; once it holds the name, the replaced archive is kept with its journal. The
// kept name is made only once the note that names it is on the disk, the journal moves
// only once the note names it too. A journal that cannot go back leaves the archive
// stranded, with the words that say what happened, and the note, by which it is put
// back before the next open; where the disk did not confirm that the journal went
// back, or the new name, the note stays too, and the next start finishes the job.
TEST(ArchiveReplacement, EachFailingStepOfAReplaceEndsInOneResultAndTheDiskShowsWhich) {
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
  // The steps as DiskSteps writes them, that arm the later faults of a row.
  const QString noteNamed = "rename ~/dati/archivio.db.spostati.nuovo -> ~/dati/archivio.db.spostati";
  const QString linked = QString("link ~/dati/archivio.db -> ~/dati/archivio-sostituito-") + kStamp + ".db";
  const QString journalAway =
      QString("rename ~/dati/archivio.db-journal -> ~/dati/archivio-sostituito-") + kStamp + ".db-journal";
  const QString journalBack =
      QString("rename ~/dati/archivio-sostituito-") + kStamp + ".db-journal -> ~/dati/archivio.db-journal";
  const QString freshNamed = "rename ~/dati/nuovo.db -> ~/dati/archivio.db";
  const QStringList noteThenLink{noteNamed, "folder ~/dati", linked};
  const QStringList noteThenJournal{linked, noteNamed, "folder ~/dati", journalAway};
  const QString notKept = QString::fromUtf8("impossibile conservare %1 come %2: ").arg(archive, kept);
  const QString notReplaced = "impossibile sostituire " + archive + ": ";

  enum class Ends { NotKept, Unchanged, NotRecorded, Stranded };
  using Fault = DiskSteps::Fault;
  const struct {
    const char* what;
    QList<Fault> atOnce;
    QList<Fault> later;  // once the `nth` step written `after` has been taken
    QString after;
    int nth;
    Ends ends;
    QString cause;
    bool linked;     // the kept name was made
    bool moved;      // the journal went beside the kept name
    bool noteStays;  // for the next start to finish
  } cases[] = {
      {"the note before the link: its sync",
       {{Step::File, EIO, "spostati"}},
       {},
       "",
       0,
       Ends::NotKept,
       notKept + "errore del disco",
       false,
       false,
       false},
      {"the note before the link: its folder",
       {{Step::Folder, EIO, "dati"}},
       {},
       "",
       0,
       Ends::NotKept,
       notKept + "errore del disco",
       false,
       false,
       false},
      {"link",
       {{Step::Link, EIO, ""}},
       {},
       "",
       0,
       Ends::NotKept,
       notKept + "errore del disco",
       false,
       false,
       false},
      {"link's folder",
       {},
       {{Step::Folder, EIO, "dati"}},
       linked,
       1,
       Ends::NotKept,
       notKept + "errore del disco",
       true,
       false,
       false},
      {"copy where links are refused",
       {{Step::Link, EPERM, ""}, {Step::Copy, ENOSPC, ""}},
       {},
       "",
       0,
       Ends::NotKept,
       notKept + pelorin::fileWriteErrorText(ENOSPC),
       false,
       false,
       false},
      {"the note before the journal moves: its sync",
       {},
       {{Step::File, EIO, "spostati"}},
       linked,
       1,
       Ends::Unchanged,
       notReplaced + "errore del disco",
       true,
       false,
       false},
      {"the note before the journal moves: its folder",
       {},
       {{Step::Folder, EIO, "dati"}},
       noteNamed,
       2,
       Ends::Unchanged,
       notReplaced + "errore del disco",
       true,
       false,
       false},
      {"journal's move",
       {{Step::Rename, EIO, "-journal"}},
       {},
       "",
       0,
       Ends::Unchanged,
       QString::fromUtf8("impossibile mettere da parte i file di lavoro dell'archivio ") + archive +
           ": errore del disco",
       true,
       false,
       false},
      {"new file's sync",
       {{Step::File, EIO, "nuovo.db"}},
       {},
       "",
       0,
       Ends::Unchanged,
       notReplaced + "errore del disco",
       true,
       true,
       false},
      {"new file's rename",
       {{Step::Rename, EIO, "nuovo.db"}},
       {},
       "",
       0,
       Ends::Unchanged,
       notReplaced + "errore del disco",
       true,
       true,
       false},
      {"folder once the journal went back",
       {{Step::Rename, EIO, "nuovo.db"}},
       {{Step::Folder, EIO, "dati"}},
       journalBack,
       1,
       Ends::Unchanged,
       notReplaced +
           QString::fromUtf8("errore del disco.\rL'archivio è stato rimesso com'era, ma il disco non "
                             "ha confermato di aver registrato la cartella ") +
           dati + ": errore del disco",
       true,
       true,
       true},
      {"folder after the rename",
       {},
       {{Step::Folder, EIO, "dati"}},
       freshNamed,
       1,
       Ends::NotRecorded,
       "errore del disco",
       true,
       true,
       true},
      {"journal's way back",
       {},
       {{Step::Rename, EIO, "nuovo.db"}, {Step::Rename, EACCES, "-journal"}},
       journalAway,
       1,
       Ends::Stranded,
       "",
       true,
       true,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    emptyFolder(dati);
    writeFile(archive, bytes);
    writeFile(archive + "-journal", journal);
    writeFile(fresh, "nuovo");
    ArchiveReplacement keeping(archive, kReplacedLabel, kNow);
    Ends ended = Ends::NotKept;
    {
      DiskSteps steps(t.programFolder());
      steps.failSteps(c.atOnce);
      int seen = 0;
      steps.afterStep = [&](Step, const QString&) {
        if (!c.after.isEmpty() && steps.lines().last() == c.after && ++seen == c.nth)
          steps.failSteps(c.later);
      };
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
      EXPECT_EQ(steps.inOrder(noteThenLink), c.linked) << steps.lines().join("\n").toStdString();
      EXPECT_EQ(steps.inOrder(noteThenJournal), c.moved) << steps.lines().join("\n").toStdString();
      EXPECT_EQ(steps.at(journalAway) >= 0, c.moved) << steps.lines().join("\n").toStdString();
    }
    EXPECT_EQ(ended, c.ends) << keeping.why().toStdString();
    if (c.ends != Ends::Stranded) {
      EXPECT_EQ(keeping.why(), c.cause);
    }
    EXPECT_FALSE(keeping.why().contains("-journal")) << keeping.why().toStdString();
    EXPECT_EQ(pelorin::archiveStranded(archive), c.ends == Ends::Stranded);
    EXPECT_EQ(QFile::exists(note), c.noteStays);
    if (c.ends == Ends::NotRecorded) {
      EXPECT_EQ(filesIn(dati),
                QStringList({QFileInfo(kept).fileName(), QFileInfo(kept).fileName() + "-journal",
                             "archivio.db", "archivio.db.spostati"}));
      EXPECT_EQ(readAll(archive), "nuovo");
      EXPECT_EQ(keeping.kept(), kept);
      // The next start finds the new archive under the name: the kept one stays.
      EXPECT_TRUE(pelorin::putBackLeftover(archive).whole);
      EXPECT_EQ(filesIn(dati), QStringList({QFileInfo(kept).fileName(),
                                            QFileInfo(kept).fileName() + "-journal", "archivio.db"}));
      EXPECT_EQ(pelorin::test::lookInto(kept).documents, 30);
      continue;
    }
    if (c.ends == Ends::Stranded) {
      EXPECT_EQ(
          pelorin::strandedText(archive),
          QString::fromUtf8(
              "La sostituzione dell'archivio %1 non è riuscita (errore del disco) e il suo file di lavoro, "
              "messo da parte, non è potuto tornare accanto all'archivio: è rimasto come %2-journal "
              "(permesso negato).\r"
              "Senza di esso l'archivio non è integro: il programma non lo aprirà finché quel file non "
              "sarà tornato al suo posto.\r"
              "Chiudere il programma e chiamare l'assistenza, senza spostare né cancellare i file della "
              "cartella %3: a ogni avvio il programma prova a rimetterlo al suo posto.")
              .arg(archive, kept, dati));
      EXPECT_EQ(readAll(archive), bytes);
      EXPECT_FALSE(QFile::exists(archive + "-journal"));
      EXPECT_EQ(readAll(kept + "-journal"), journal);
    }
    if (c.noteStays) {
      // The next start puts the journal back where it is not, then the kept name and the
      // note go, and the archive is whole again. (In this run a stranded archive stays as
      // it is: the next start is another run.)
      const QString start = t.folder("avvio");
      pelorin::test::DiskCuts now(dati);
      now.take(Step::File, "now");
      DiskCuts::playBack(now.cuts().first(), start);
      const pelorin::PutBack back = pelorin::putBackLeftover(start + "/archivio.db");
      EXPECT_TRUE(back.whole);
      EXPECT_EQ(back.done.size(), c.ends == Ends::Stranded ? 1 : 0) << back.done.join("\n").toStdString();
      emptyFolder(dati);
      for (const QString& name : filesIn(start))
        ASSERT_TRUE(QFile::rename(start + "/" + name, dati + "/" + name));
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
TEST(ArchiveReplacement, WithoutAnArchiveNothingIsKeptAndOrphanSideFilesGoFirst) {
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

// A power cut at any step of a replace, on a disk with links and on one without, with a
// journal and without any side file: the next start finds the archive whole under its
// name, and a kept name only where the replace took place, holding the replaced archive
// whole. A kept name made for a replace that never came (a link of the archive, or a
// copy maybe cut short) is taken back: it is no kept copy, and no prune counts it.
TEST(ArchiveReplacement, ACutAtAnyStepLeavesTheNextStartAWholeArchiveAndAKeptNameOnlyOfADoneReplace) {
  pelorin::test::TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  t.addDocuments(30);
  t.archive().close();
  const QString archive = t.context().paths.archiveFile();
  const QString dati = QDir::cleanPath(t.context().paths.dati());
  const QString kept = QString("archivio-sostituito-") + kStamp + ".db";
  const QByteArray clean = readAll(archive);
  pelorin::test::dieHalfWayThroughACommit(archive);
  const QByteArray dead = readAll(archive);
  const QByteArray journal = readAll(archive + "-journal");
  const QString start = t.folder("avvio");
  const QString again = start + "/archivio.db";
  const struct {
    const char* what;
    bool links;
    bool journal;
  } cases[] = {{"links, a journal", true, true},
               {"links, no side file", true, false},
               {"no links, a journal", false, true},
               {"no links, no side file", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    emptyFolder(dati);
    writeFile(archive, c.journal ? dead : clean);
    if (c.journal) writeFile(archive + "-journal", journal);
    writeFile(dati + "/nuovo.db", "nuovo");
    DiskCuts cuts(dati);
    {
      DiskSteps steps(t.programFolder());
      if (!c.links) steps.failStep(Step::Link, EPERM, "", -1);
      steps.afterStep = [&](Step step, const QString&) { cuts.take(step, steps.lines().last()); };
      ArchiveReplacement keeping(archive, kReplacedLabel, kNow);
      ASSERT_TRUE(keeping.keep()) << keeping.why().toStdString();
      ASSERT_EQ(keeping.replaceBy(dati + "/nuovo.db"), ArchiveReplacement::Result::Replaced);
    }
    cuts.take(Step::File, "the end");
    int done = 0;
    int halfCopies = 0;
    for (const DiskCuts::Cut& cut : cuts.cuts()) {
      SCOPED_TRACE(cut.after.toStdString());
      DiskCuts::playBack(cut, start);
      EXPECT_TRUE(pelorin::putBackLeftover(again).whole) << pelorin::strandedText(again).toStdString();
      EXPECT_FALSE(QFile::exists(again + ".spostati"));
      const QStringList keptFiles = QDir(start).entryList({"archivio-sostituito-*"}, QDir::Files, QDir::Name);
      const QString whole = readAll(again) == "nuovo" ? start + "/" + kept : again;
      if (whole == again) {
        EXPECT_TRUE(keptFiles.isEmpty()) << keptFiles.join(" ").toStdString();
        EXPECT_TRUE(readAll(again) == (c.journal ? dead : clean));
      } else {
        ++done;
        EXPECT_EQ(keptFiles, c.journal ? QStringList({kept, kept + "-journal"}) : QStringList{kept});
      }
      const pelorin::test::ArchiveLook look = pelorin::test::lookInto(whole);
      EXPECT_EQ(look.integrity, QStringList{"ok"}) << look.integrity.join("|").toStdString();
      EXPECT_EQ(look.documents, 30);
      if (cut.after.endsWith("(cut in half)")) ++halfCopies;
    }
    // The cuts span the whole replace: some before the new name, some after it.
    EXPECT_GE(done, 2);
    EXPECT_GE(int(cuts.cuts().size()) - done, 6);
    EXPECT_EQ(halfCopies, c.links ? 0 : 1);
  }
}
