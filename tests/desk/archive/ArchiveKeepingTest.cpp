// An archive kept under a second name: names that never take another file's place,
// a copy only where the disk gives no links, the side files carried along, and a copy
// cut short by a power cut never left to pass for a kept one.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cerrno>

#include "desk/core/archive/whole/ArchiveWholeCheck.h"
#include "desk/core/context/SystemErrorText.h"
#include "support/DamagedArchives.h"
#include "support/KeptCopies.h"

using namespace pelorin::test::keeping;

namespace {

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

// The one rule that prunes every kind of kept copy: the oldest go first, by stamp and then
// by number within the second (the names sort otherwise: "-02.db" before ".db"), the copy
// this run kept is never one of them, and fewer than the limit lose nothing.
TEST(ArchiveKeeping, PruningLetsTheOldestGoByStampThenNumberAndNeverTheOneJustKept) {
  const QString first = "archivio-sostituito-20261215093000.db";
  const QString second = "archivio-sostituito-20261215093000-02.db";
  const QString tenth = "archivio-sostituito-20261215093000-10.db";
  const QString later = "archivio-sostituito-20261215093001.db";
  const QString newest = "archivio-sostituito-20270101000000.db";
  const QList<pelorin::KeptStamp> kept{{later, "20261215093001", 1},
                                       {tenth, "20261215093000", 10},
                                       {newest, "20270101000000", 1},
                                       {first, "20261215093000", 1},
                                       {second, "20261215093000", 2}};
  const struct {
    const char* what;
    int keep;
    QString spare;
    QStringList going;
  } cases[] = {
      {"the oldest two", 3, newest, {first, second}},
      {"the one just kept is the oldest", 3, first, {second, tenth}},
      {"the one just kept named by its path", 4, "/dati/" + first, {second}},
      {"within the limit", 5, newest, {}},
      {"none to keep", 0, "", {first, second, tenth, later, newest}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pelorin::keptPastTheLimit(kept, c.keep, c.spare), c.going);
  }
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
  // The cause without advice: the question that names it says what to do.
  EXPECT_TRUE(why.endsWith(": " + pelorin::systemErrorText(ENOSPC))) << why.toStdString();
  EXPECT_FALSE(why.contains("-wal")) << why.toStdString();
  EXPECT_EQ(filesIn(dir.path()),
            QStringList({"archivio-danneggiato-20261215093000.db",
                         "archivio-danneggiato-20261215093000.db-wal", "archivio.db", "archivio.db-wal"}));
}

// A copy of the damaged archive and of its side file cut by a power cut at any step:
// the next start finds either no copy at all, or the copy whole with its side file; the
// copy the call named survives the next start.
TEST(ArchiveKeeping, ACopyCutAtAnyStepIsWholeOrGoneAtTheNextStart) {
  QTemporaryDir dir;
  QTemporaryDir start;
  ASSERT_TRUE(dir.isValid() && start.isValid());
  const QString archive = dir.filePath("archivio.db");
  writeFile(archive, "archivio danneggiato");
  writeFile(archive + "-wal", "pagine ancora da riportare");
  DiskCuts cuts(dir.path());
  QString kept;
  {
    DiskSteps steps(dir.path());
    steps.afterStep = [&](Step step, const QString&) { cuts.take(step, steps.lines().last()); };
    QString why;
    kept = QFileInfo(pelorin::copyArchive(archive, kDamagedLabel, kNow, why)).fileName();
    ASSERT_FALSE(kept.isEmpty()) << why.toStdString();
  }
  cuts.take(Step::File, "the end");
  int halves = 0;
  for (const DiskCuts::Cut& cut : cuts.cuts()) {
    SCOPED_TRACE(cut.after.toStdString());
    DiskCuts::playBack(cut, start.path());
    const QString again = start.filePath("archivio.db");
    EXPECT_TRUE(pelorin::putBackLeftover(again).whole);
    const QStringList copies =
        QDir(start.path()).entryList({"archivio-danneggiato-*"}, QDir::Files, QDir::Name);
    if (&cut == &cuts.cuts().last()) {
      EXPECT_EQ(copies, QStringList({kept, kept + "-wal"}));
    }
    if (!copies.isEmpty()) {
      EXPECT_EQ(copies, QStringList({kept, kept + "-wal"}));
      EXPECT_EQ(readAll(start.filePath(kept)), "archivio danneggiato");
      EXPECT_EQ(readAll(start.filePath(kept + "-wal")), "pagine ancora da riportare");
    }
    EXPECT_FALSE(QFile::exists(again + ".spostati"));
    if (cut.after.endsWith("(cut in half)")) ++halves;
  }
  EXPECT_EQ(halves, 2);
}
