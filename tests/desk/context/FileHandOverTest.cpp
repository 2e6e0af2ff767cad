// A finished file handed over in place of an earlier one, when the disk says no at each
// step: the step is reported as the one that failed, the earlier file keeps its name (or
// the clerk reads where it is), and nothing of the new file is left. A small file saved
// whole fails with the disk's own cause and leaves nothing beside it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <cerrno>

#include "desk/core/context/FileHandOver.h"
#include "support/DiskSteps.h"
#include "support/Folders.h"

namespace pelorin {
namespace {

using disk::Step;

class FileHandOverTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString path(const QString& name) const { return dir_.filePath(name); }
  void write(const QString& name, const QByteArray& bytes) {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  QStringList files() const { return test::filesBelow(dir_.path()); }
  QString to() const { return path(QStringLiteral("to")); }
  QString failureText(const QString& tail = QString()) const {
    return QStringLiteral("Impossibile salvare il file %1: errore del disco.")
               .arg(QDir::toNativeSeparators(to())) +
           tail;
  }

  QTemporaryDir dir_;
};

TEST_F(FileHandOverTest, AFailedStepIsReportedAsItselfAndTheEarlierFileKeepsItsName) {
  const struct {
    const char* what;
    Step step;
    const char* where;
    bool earlier;
  } cases[] = {
      {"the new file's sync", Step::File, "/from", false},
      {"the new file's sync, over an earlier file", Step::File, "/from", true},
      {"the earlier file's second name", Step::Link, "precedente", true},
      {"the new file's rename", Step::Rename, "/from", false},
      {"the new file's rename, over an earlier file", Step::Rename, "/from", true},
      {"the folder's sync", Step::Folder, "", false},
      {"the folder's sync, over an earlier file", Step::Folder, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& name : files()) QFile::remove(path(name));
    write(QStringLiteral("from"), "new");
    if (c.earlier) write(QStringLiteral("to"), "earlier");
    test::DiskSteps steps(dir_.path());
    steps.failStep(c.step, EIO, QString::fromUtf8(c.where));
    const disk::HandOver done = disk::handOver(path(QStringLiteral("from")), to());
    EXPECT_FALSE(done);
    EXPECT_EQ(done.error, EIO);
    EXPECT_EQ(done.failed, c.step);
    EXPECT_EQ(done.hadEarlier, c.earlier);
    EXPECT_TRUE(done.earlierKeptAs.isEmpty());
    EXPECT_EQ(files(), c.earlier ? QStringList{QStringLiteral("to")} : QStringList{});
    EXPECT_EQ(test::readAll(to()), c.earlier ? QByteArray("earlier") : QByteArray());
    EXPECT_EQ(
        disk::handOverFailureText(done, to()),
        failureText(c.earlier ? QStringLiteral("\rIl file precedente con lo stesso nome è rimasto com'era.")
                              : QString()));
  }
}

// A disk without links (a USB stick's FAT): the earlier file moves aside instead, and
// comes back when a later step fails.
TEST_F(FileHandOverTest, WithoutLinksTheEarlierFileMovesAsideAndComesBack) {
  for (const bool folderFails : {false, true}) {
    SCOPED_TRACE(folderFails ? "the folder's sync fails" : "every step is taken");
    write(QStringLiteral("from"), "new");
    write(QStringLiteral("to"), "earlier");
    test::DiskSteps steps(dir_.path());
    steps.failStep(Step::Link, EPERM);
    if (folderFails) steps.failStep(Step::Folder, EIO);
    const disk::HandOver done = disk::handOver(path(QStringLiteral("from")), to());
    EXPECT_EQ(done.error, folderFails ? EIO : 0);
    EXPECT_TRUE(steps.inOrder({"rename ~/to -> ~/to.precedente", "rename ~/from -> ~/to"}))
        << steps.lines().join(u'\n').toStdString();
    EXPECT_EQ(files(), QStringList{QStringLiteral("to")});
    EXPECT_EQ(test::readAll(to()), folderFails ? "earlier" : "new");
  }
}

// The earlier file cannot take its name back: the clerk reads where it is and how to
// get it back, and it is there.
TEST_F(FileHandOverTest, AnEarlierFileThatCannotTakeItsNameBackIsNamed) {
  write(QStringLiteral("from"), "new");
  write(QStringLiteral("to"), "earlier");
  test::DiskSteps steps(dir_.path());
  steps.failStep(Step::Folder, EIO);
  steps.failStep(Step::Rename, EIO, QStringLiteral("precedente"));
  const disk::HandOver done = disk::handOver(path(QStringLiteral("from")), to());
  EXPECT_EQ(done.failed, Step::Folder);
  EXPECT_EQ(done.earlierKeptAs, path(QStringLiteral("to.precedente")));
  EXPECT_EQ(test::readAll(done.earlierKeptAs), "earlier");
  EXPECT_EQ(disk::handOverFailureText(done, to()),
            failureText(QStringLiteral("\rIl file precedente con lo stesso nome è conservato come %1: per "
                                       "riaverlo, rinominarlo in to.")
                            .arg(QDir::toNativeSeparators(done.earlierKeptAs))));
}

// A copy the clerk was told of stays through the next hand-over to the same name, which
// keeps its own earlier file under the next free second name; a second name of the
// file itself, left by a hand-over cut short, is simply taken over.
TEST_F(FileHandOverTest, ACopySaidKeptOutlivesTheNextHandOver) {
  write(QStringLiteral("from"), "new");
  write(QStringLiteral("to"), "earlier");
  disk::HandOver done;
  {
    test::DiskSteps steps(dir_.path());
    steps.failStep(Step::Folder, EIO);
    steps.failStep(Step::Rename, EIO, QStringLiteral("precedente"));
    done = disk::handOver(path(QStringLiteral("from")), to());
  }
  ASSERT_EQ(done.earlierKeptAs, path(QStringLiteral("to.precedente")));
  write(QStringLiteral("from"), "newer");
  test::DiskSteps steps(dir_.path());
  steps.failStep(Step::Folder, EIO);
  steps.failStep(Step::Rename, EIO, QStringLiteral("precedente-2"));
  done = disk::handOver(path(QStringLiteral("from")), to());
  EXPECT_EQ(done.earlierKeptAs, path(QStringLiteral("to.precedente-2")));
  EXPECT_EQ(test::readAll(path(QStringLiteral("to.precedente"))), "earlier");
  EXPECT_EQ(test::readAll(done.earlierKeptAs), "new");

  for (const QString& name : files()) QFile::remove(path(name));
  write(QStringLiteral("to"), "earlier");
  ASSERT_EQ(::link(QFile::encodeName(to()).constData(),
                   QFile::encodeName(path(QStringLiteral("to.precedente"))).constData()),
            0);
  write(QStringLiteral("from"), "new");
  EXPECT_TRUE(disk::handOver(path(QStringLiteral("from")), to()));
  EXPECT_EQ(files(), QStringList{QStringLiteral("to")});
  EXPECT_EQ(test::readAll(to()), "new");
}

// A hundred second names already hold copies the clerk may have been told of: none is
// reused, and the clerk reads that cause, not a name taken, with the earlier file as it was.
TEST_F(FileHandOverTest, AHundredSecondNamesTakenAreToldAsSuchAndNoneIsReused) {
  write(QStringLiteral("to"), "earlier");
  QStringList expected{QStringLiteral("to")};
  for (int n = 1; n <= 100; ++n) {
    const QString name = n == 1 ? QStringLiteral("to.precedente") : QStringLiteral("to.precedente-%1").arg(n);
    write(name, QByteArray::number(n));
    expected.append(name);
  }
  expected.sort();
  write(QStringLiteral("from"), "new");
  const disk::HandOver done = disk::handOver(path(QStringLiteral("from")), to());
  EXPECT_FALSE(done);
  EXPECT_TRUE(done.noSecondName);
  EXPECT_EQ(
      disk::handOverFailureText(done, to()),
      QStringLiteral("Impossibile salvare il file %1: nella sua cartella ci sono già 100 copie precedenti "
                     "di questo file (da to.precedente a to.precedente-100): spostare altrove o eliminare "
                     "quelle che non servono più, poi ripetere l'operazione.\rIl file precedente con lo "
                     "stesso nome è rimasto com'era.")
          .arg(QDir::toNativeSeparators(to())));
  EXPECT_EQ(files(), expected);
  EXPECT_EQ(test::readAll(to()), "earlier");
  EXPECT_EQ(test::readAll(path(QStringLiteral("to.precedente-100"))), "100");

  // One made free serves the next hand-over.
  ASSERT_TRUE(QFile::remove(path(QStringLiteral("to.precedente-42"))));
  write(QStringLiteral("from"), "new");
  EXPECT_TRUE(disk::handOver(path(QStringLiteral("from")), to()));
  EXPECT_EQ(test::readAll(to()), "new");
  EXPECT_EQ(files().size(), expected.size() - 1);
}

// A name the disk takes whole (255 bytes at most) is saved over an earlier file even
// where "<name>.precedente" would be too long: the second name is the name cut short to
// fit, on a character's boundary, and the clerk is told it in full when it stays.
TEST_F(FileHandOverTest, AValidLongNameIsSavedWithItsSecondNameCutToFit) {
  const struct {
    const char* what;
    QString name;
    QString second;
  } cases[] = {
      {"250 letters", QString(246, u'a') + ".pdf", QString(244, u'a') + ".precedente"},
      {"250 bytes of two-byte letters", QString(123, u'è') + ".pdf", QString(122, u'è') + ".precedente"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& name : files()) QFile::remove(path(name));
    const QString target = path(c.name);
    write(c.name, "earlier");
    write(QStringLiteral("from"), "new");
    test::DiskSteps steps(dir_.path());
    EXPECT_TRUE(disk::handOver(path(QStringLiteral("from")), target));
    EXPECT_TRUE(steps.inOrder({QStringLiteral("link ~/%1 -> ~/%2").arg(c.name, c.second)}))
        << steps.lines().join(u'\n').toStdString();
    EXPECT_EQ(files(), QStringList{c.name});
    EXPECT_EQ(test::readAll(target), "new");

    // The earlier file cannot take its name back: the clerk finds it by the name told.
    write(QStringLiteral("from"), "newer");
    steps.failStep(Step::Folder, EIO);
    steps.failStep(Step::Rename, EIO, QStringLiteral("precedente"));
    const disk::HandOver done = disk::handOver(path(QStringLiteral("from")), target);
    EXPECT_EQ(done.earlierKeptAs, path(c.second));
    EXPECT_EQ(test::readAll(path(c.second)), "new");
    EXPECT_TRUE(disk::handOverFailureText(done, target)
                    .contains(QStringLiteral("conservato come %1: per riaverlo, rinominarlo in %2.")
                                  .arg(QDir::toNativeSeparators(path(c.second)), c.name)));
  }
}

// A folder under the name is nobody's earlier file: it is never moved.
TEST_F(FileHandOverTest, AFolderUnderTheNameStaysWhereItIs) {
  write(QStringLiteral("from"), "new");
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("to")));
  write(QStringLiteral("to/inside"), "the clerk's");
  const disk::HandOver done = disk::handOver(path(QStringLiteral("from")), to());
  EXPECT_EQ(done.error, EISDIR);
  EXPECT_EQ(files(), QStringList{QStringLiteral("to/inside")});
}

// The system's own cause reaches the caller, and nothing is left beside the name: not
// by a failure, nor by a run killed before it ended.
TEST_F(FileHandOverTest, ASmallFileSavedWholeFailsWithTheDisksCauseAndLeavesNothingBeside) {
  const QString folder = path(QStringLiteral("cartella"));
  ASSERT_TRUE(QDir().mkdir(folder));
  EXPECT_EQ(disk::saveWhole(folder, "x"), EISDIR);
  EXPECT_EQ(files(), QStringList{});

  const QString file = path(QStringLiteral("note"));
  write(QStringLiteral("note"), "earlier");
  for (const Step step : {Step::File, Step::Rename}) {
    test::DiskSteps steps(dir_.path());
    steps.failStep(step, EIO);
    EXPECT_EQ(disk::saveWhole(file, "new"), EIO);
    EXPECT_EQ(test::readAll(file), "earlier");
    EXPECT_EQ(files(), QStringList{QStringLiteral("note")});
  }

  write(QStringLiteral("note.nuovo"), "left by a killed run");
  ASSERT_EQ(disk::saveWhole(file, "new"), 0);
  EXPECT_EQ(test::readAll(file), "new");
  EXPECT_EQ(files(), QStringList{QStringLiteral("note")});
}

}  // namespace
}  // namespace pelorin
