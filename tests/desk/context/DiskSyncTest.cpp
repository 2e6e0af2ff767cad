// The disk's steps when the disk says no: a failed step leaves no name behind that the
// step made and takes no name it did not make; only a file system that cannot sync a
// folder at all is excused, and the log hears of it once.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

#include "desk/core/context/DiskSync.h"
#include "support/DiskSteps.h"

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

TEST_F(DiskSyncTest, AFailedStepLeavesEveryNameAsItWas) {
  const struct {
    const char* name;
    disk::Step step;
    int (*take)(const QString& from, const QString& to);
  } cases[] = {
      {"link, its folder not synced", disk::Step::Folder, disk::linkFile},
      {"copy, its bytes not synced", disk::Step::File, disk::copyFile},
      {"copy, its folder not synced", disk::Step::Folder, disk::copyFile},
      {"replace, its bytes not synced", disk::Step::File, disk::replaceFile},
      {"replace, not renamed", disk::Step::Rename, disk::replaceFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(QStringLiteral("from"), "from");
    QFile::remove(path(QStringLiteral("to")));
    test::DiskSteps steps(dir_.path());
    steps.failStep(c.step, EIO);
    EXPECT_EQ(c.take(path(QStringLiteral("from")), path(QStringLiteral("to"))), EIO);
    EXPECT_EQ(read(QStringLiteral("from")), "from");
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("to"))));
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

TEST_F(DiskSyncTest, AFileSystemSyncWithoutItsFolderSaysWhy) {
  disk::FileSystemSync gone(path(QStringLiteral("missing")));
  EXPECT_EQ(gone.sync(), ENOENT);
  EXPECT_EQ(gone.writeAhead(), ENOENT);
  disk::FileSystemSync held(dir_.path());
  test::DiskSteps steps(dir_.path());
  steps.failStep(disk::Step::WriteAhead, EIO);
  EXPECT_EQ(held.writeAhead(), EIO);
  EXPECT_EQ(held.writeAhead(), 0);
  EXPECT_EQ(held.sync(), 0);
  EXPECT_EQ(steps.lines(),
            (QStringList{QStringLiteral("failed writeahead ~"), QStringLiteral("filesystem ~")}));
}

}  // namespace
}  // namespace pelorin
