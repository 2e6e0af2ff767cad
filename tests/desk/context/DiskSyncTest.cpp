// The disk's steps when the disk says no: a failed step leaves no name behind that the
// step made (a folder made new included) and takes no name it did not make; only a file
// system that cannot sync a folder at all is excused, and the log hears of it once.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <thread>

#include "desk/core/context/DiskSync.h"
#include "desk/core/context/FileHandOver.h"
#include "support/DiskSteps.h"
#include "support/Folders.h"

namespace pelorin {
namespace {

class DiskSyncTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    disk::setLogFile(log());
  }
  void TearDown() override { disk::setLogFile(QString()); }

  QString path(const QString& name) const { return dir_.filePath(name); }
  QString log() const { return path(QStringLiteral("pelorin.log")); }
  QStringList logLines() const {
    QFile f(log());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }
  void write(const QString& name, const QByteArray& bytes) {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  QByteArray read(const QString& name) const {
    QFile f(path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  QTemporaryDir dir_;
};

TEST_F(DiskSyncTest, AFolderSyncTheFileSystemCannotDoCountsAsDoneAndTheLogHearsOfItOnce) {
  const struct {
    int error;
    bool excused;
  } cases[] = {{EINVAL, true}, {ENOTSUP, true}, {ENOSYS, true}, {EIO, false}, {ENOSPC, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    QFile::remove(log());
    disk::setLogFile(log());
    test::DiskSteps steps(dir_.path());
    steps.failStep(disk::Step::Folder, c.error, QString(), -1);
    EXPECT_EQ(disk::syncFolder(dir_.path()), c.excused ? 0 : c.error);
    EXPECT_EQ(disk::syncFolder(dir_.path()), c.excused ? 0 : c.error);
    EXPECT_EQ(disk::syncsFolders(dir_.path()), !c.excused);
    // A rename made durable by such a folder is done as well.
    write(QStringLiteral("new"), "new");
    EXPECT_EQ(disk::replaceFile(path(QStringLiteral("new")), path(QStringLiteral("named"))),
              c.excused ? 0 : c.error);
    const QStringList lines = logLines();
    if (c.excused) {
      ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
      EXPECT_TRUE(lines[0].contains(QDir::toNativeSeparators(dir_.path()))) << lines[0].toStdString();
    } else {
      EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();
    }
  }
}

// The steps stop at the first that fails, and what the step made is taken back: a
// link or a copy leaves no name, a replace leaves the earlier file unless only the
// folder's sync failed.
TEST_F(DiskSyncTest, AFailedStepEndsTheStepsAndLeavesNoNameItMade) {
  const struct {
    const char* name;
    disk::Step step;
    int (*take)(const QString& from, const QString& to);
    QStringList lines;
    const char* toAfter;  // nullptr: no file named "to"
  } cases[] = {
      {"link, its folder not synced",
       disk::Step::Folder,
       disk::linkFile,
       {"link ~/from -> ~/to", "failed folder ~"},
       nullptr},
      {"copy, its bytes not synced",
       disk::Step::File,
       disk::copyFile,
       {"copy ~/from -> ~/to", "failed file ~/to"},
       nullptr},
      {"copy, its folder not synced",
       disk::Step::Folder,
       disk::copyFile,
       {"copy ~/from -> ~/to", "file ~/to", "failed folder ~"},
       nullptr},
      {"replace, its bytes not synced",
       disk::Step::File,
       disk::replaceFile,
       {"failed file ~/from"},
       "earlier"},
      {"replace, not renamed",
       disk::Step::Rename,
       disk::replaceFile,
       {"file ~/from", "failed rename ~/from -> ~/to"},
       "earlier"},
      {"replace, its folder not synced",
       disk::Step::Folder,
       disk::replaceFile,
       {"file ~/from", "rename ~/from -> ~/to", "failed folder ~"},
       "from"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(QStringLiteral("from"), "from");
    QFile::remove(path(QStringLiteral("to")));
    const bool replacing = c.take == disk::replaceFile;
    if (replacing) write(QStringLiteral("to"), "earlier");
    test::DiskSteps steps(dir_.path());
    steps.failStep(c.step, EIO);
    EXPECT_EQ(c.take(path(QStringLiteral("from")), path(QStringLiteral("to"))), EIO);
    EXPECT_EQ(steps.lines(), c.lines);
    EXPECT_EQ(read(QStringLiteral("to")), c.toAfter ? QByteArray(c.toAfter) : QByteArray("<missing>"));
    const bool moved = replacing && c.step == disk::Step::Folder;
    EXPECT_EQ(read(QStringLiteral("from")), moved ? QByteArray("<missing>") : QByteArray("from"));
  }
}

TEST_F(DiskSyncTest, ALinkOrACopyNeverTakesANameInUse) {
  for (const auto take : {disk::linkFile, disk::copyFile}) {
    write(QStringLiteral("from"), "from");
    write(QStringLiteral("taken"), "someone else's");
    EXPECT_EQ(take(path(QStringLiteral("from")), path(QStringLiteral("taken"))), EEXIST);
    EXPECT_EQ(read(QStringLiteral("taken")), "someone else's");
  }
  // A copy is whole and on the disk, with its name, before it is said done.
  test::DiskSteps steps(dir_.path());
  ASSERT_EQ(disk::copyFile(path(QStringLiteral("from")), path(QStringLiteral("copy"))), 0);
  EXPECT_EQ(read(QStringLiteral("copy")), "from");
  EXPECT_EQ(steps.lines(), (QStringList{QStringLiteral("copy ~/from -> ~/copy"),
                                        QStringLiteral("file ~/copy"), QStringLiteral("folder ~")}));
}

// A folder made new is on the disk once the folder that holds it is synced; a folder
// already there costs nothing. When a sync fails, the folders this call made are taken
// back, so that a later try makes and syncs them again.
TEST_F(DiskSyncTest, FoldersMadeNewAreSyncedIntoTheirParentsOrTakenBack) {
  const QString deep = path(QStringLiteral("uno/due/tre"));
  {
    test::DiskSteps steps(dir_.path());
    steps.failStep(disk::Step::Folder, EIO, QStringLiteral("/uno/due"));
    EXPECT_EQ(disk::makeFolders(deep), EIO);
    EXPECT_EQ(steps.lines(), (QStringList{QStringLiteral("folder ~"), QStringLiteral("folder ~/uno"),
                                          QStringLiteral("failed folder ~/uno/due")}));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("uno"))));
  }
  test::DiskSteps steps(dir_.path());
  ASSERT_TRUE(QDir().mkdir(path(QStringLiteral("uno"))));
  EXPECT_EQ(disk::makeFolders(deep), 0);
  EXPECT_TRUE(QFileInfo(deep).isDir());
  EXPECT_EQ(disk::makeFolders(deep), 0);
  EXPECT_EQ(steps.lines(), (QStringList{QStringLiteral("folder ~/uno"), QStringLiteral("folder ~/uno/due")}));
  // A file where a folder goes: on the way, or the folder's own name.
  write(QStringLiteral("file"), "file");
  EXPECT_EQ(disk::makeFolders(path(QStringLiteral("file/sotto"))), ENOTDIR);
  EXPECT_EQ(disk::makeFolders(path(QStringLiteral("file"))), EEXIST);
}

// Folders made by two at once (two desks reading supplies into a fresh program folder): a
// folder the other made meanwhile is there, whoever made it, never a file in the way.
// Threads of one program, then two programs, racing on many fresh folders.
TEST_F(DiskSyncTest, TheSameFoldersMadeByTwoAtOnceAreMadeForBoth) {
  constexpr int kRounds = 300;
  const auto folder = [this](const char* who, int round) {
    return path(QStringLiteral("%1/%2/FORNITURE/H501").arg(QLatin1String(who)).arg(round));
  };
  {
    SCOPED_TRACE("two threads");
    std::atomic<int> failures{0};
    for (int round = 0; round < kRounds; ++round) {
      std::latch start(2);
      const auto make = [&] {
        start.arrive_and_wait();
        if (disk::makeFolders(folder("thread", round)) != 0) ++failures;
      };
      std::thread other(make);
      make();
      other.join();
    }
    EXPECT_EQ(failures, 0);
  }
  {
    SCOPED_TRACE("two processes");
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    pid_t children[2];
    for (pid_t& child : children) {
      child = ::fork();
      if (child == 0) {
        char byte;
        ::close(go[1]);
        int failures = ::read(go[0], &byte, 1) == 1 ? 0 : 1;
        for (int round = 0; round < kRounds; ++round)
          failures += disk::makeFolders(folder("process", round)) != 0;
        ::_exit(failures > 0 ? 1 : 0);
      }
      ASSERT_GT(child, 0);
    }
    ::close(go[0]);
    ASSERT_EQ(::write(go[1], "gg", 2), 2);
    ::close(go[1]);
    for (const pid_t child : children) {
      int status = -1;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
  }
  for (const char* who : {"thread", "process"})
    for (int round = 0; round < kRounds; ++round) EXPECT_TRUE(QFileInfo(folder(who, round)).isDir());
}

TEST_F(DiskSyncTest, AFileSystemSyncOnAMissingFolderGivesTheReasonItCouldNotOpen) {
  disk::FileSystemSync gone(path(QStringLiteral("missing")));
  EXPECT_EQ(gone.sync(), ENOENT);
  EXPECT_EQ(gone.writeAhead(), ENOENT);
}

// Early work counts its failures as the final sync does, but is never told as done.
TEST_F(DiskSyncTest, AFailedWriteAheadIsReportedAndNeverToldAsDone) {
  disk::FileSystemSync held(dir_.path());
  test::DiskSteps steps(dir_.path());
  steps.failStep(disk::Step::WriteAhead, EIO);
  EXPECT_EQ(held.writeAhead(), EIO);
  EXPECT_EQ(held.writeAhead(), 0);
  EXPECT_EQ(held.sync(), 0);
  EXPECT_EQ(steps.lines(),
            (QStringList{QStringLiteral("failed writeahead ~"), QStringLiteral("filesystem ~")}));
}

// The hooks are called outside the layer's lock: one that takes a disk step itself (a
// test's gate that syncs, an observer that syncs after a rename) must not hang the step.
TEST_F(DiskSyncTest, AHookThatTakesADiskStepOfItsOwnDoesNotHang) {
  write(QStringLiteral("from"), "from");
  const QString folder = dir_.path();
  const QString from = path(QStringLiteral("from"));
  const QString to = path(QStringLiteral("to"));
  // On a thread of its own, so that a hang fails the test instead of stopping it.
  auto ended = std::make_shared<std::promise<QStringList>>();
  std::future<QStringList> seen = ended->get_future();
  std::thread([folder, from, to, ended] {
    QStringList steps;
    const disk::StepGate gate = disk::gateSteps([&](disk::Step step, const QString&, const QString&) -> int {
      return step == disk::Step::File ? disk::syncFolder(folder) : 0;
    });
    const disk::StepObserver observer =
        disk::observeSteps([&](disk::Step step, const QString&, const QString&) {
          steps << QString::number(int(step));
          if (step == disk::Step::Rename) steps << QString::number(disk::syncFolder(folder));
        });
    steps << QString::number(disk::replaceFile(from, to));
    disk::observeSteps(observer);
    disk::gateSteps(gate);
    ended->set_value(steps);
  }).detach();
  ASSERT_EQ(seen.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the step hung";
  const auto n = [](disk::Step step) { return QString::number(int(step)); };
  // The gate's folder sync, the file's; the rename, the observer's folder sync and its
  // result; the replace's own folder sync and its result.
  EXPECT_EQ(seen.get(), (QStringList{n(disk::Step::Folder), n(disk::Step::File), n(disk::Step::Rename),
                                     n(disk::Step::Folder), "0", n(disk::Step::Folder), "0"}));
  EXPECT_EQ(read(QStringLiteral("to")), "from");
}

// What the disk's steps make or name in a folder its group (or everyone) may write is as
// writable as that folder, whatever the umask; in a folder only its owner writes, the umask
// alone decides, as before.
TEST_F(DiskSyncTest, WhatIsMadeInAFolderIsAsWritableAsTheFolderWhateverTheUmask) {
  const struct {
    mode_t folder;
    mode_t file;  // what each file made in it has, the umask taking everything from others
    mode_t made;  // what a folder made in it has
  } cases[] = {
      {0755, 0600, 0700},
      {0775, 0660, 0770},
      {02775, 0660, 02770},  // the system gives a setgid folder's mark to the folders made in it
      {0777, 0666, 0777},
  };
  using test::modeOf;
  const test::ScopedUmask strict(077);
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::number(c.folder, 8).toStdString());
    const QString folder = path(QString::number(c.folder, 8));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folder), 0);
    int fd = -1;
    ASSERT_EQ(disk::createFile(folder + "/creata", fd), 0);
    ::close(fd);
    ASSERT_EQ(disk::makeFolder(folder + "/cartella"), 0);
    ASSERT_EQ(disk::makeFolders(folder + "/a/b"), 0);
    write("sorgente", "x");
    ASSERT_EQ(disk::copyFile(path("sorgente"), folder + "/copia"), 0);
    ASSERT_EQ(disk::replaceFile(path("sorgente"), folder + "/sostituita"), 0);
    write("consegnata", "y");
    ASSERT_TRUE(disk::handOver(path("consegnata"), folder + "/consegnata"));
    ASSERT_EQ(disk::saveWhole(folder + "/intera", "z"), 0);
    for (const char* file : {"creata", "copia", "sostituita", "consegnata", "intera"})
      EXPECT_EQ(modeOf(folder + "/" + file), c.file) << file;
    for (const char* made : {"cartella", "a", "a/b"}) EXPECT_EQ(modeOf(folder + "/" + made), c.made) << made;
  }
}

}  // namespace
}  // namespace pelorin
