// One desk per program folder: desk processes started on one folder, as the program
// starts (see DeskStartChild.cpp).

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>

#include <unistd.h>

#include "desk/core/ProgramFolderLock.h"
#include "support/TestArchive.h"

namespace pelorin {
namespace {

class Desk {
 public:
  // `runAs` is a program and its arguments that start the desk as another user.
  explicit Desk(const QString& folder, const QStringList& runAs = {}) {
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    const QStringList command = runAs + QStringList{QStringLiteral(DESK_START_CHILD), folder};
    process_.start(command.first(), command.mid(1));
  }
  ~Desk() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished();
    }
  }

  // Until it says "pronto" (true) or ends (false).
  bool ready() {
    while (!output_.contains("pronto\n")) {
      if (process_.state() == QProcess::NotRunning || !process_.waitForReadyRead(30000)) {
        process_.waitForFinished(30000);
        output_ += process_.readAllStandardOutput();
        return output_.contains("pronto\n");
      }
      output_ += process_.readAllStandardOutput();
    }
    return true;
  }
  // Closes its input and waits for its end; the exit code.
  int end() {
    process_.closeWriteChannel();
    process_.waitForFinished(30000);
    output_ += process_.readAllStandardOutput();
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }
  void kill() {
    process_.kill();
    process_.waitForFinished();
  }
  QString output() const { return QString::fromUtf8(output_); }

 private:
  QProcess process_;
  QByteArray output_;
};

// Every entry below `folder` with its size and time of change.
QStringList snapshot(const QString& folder) {
  QStringList entries;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo info = it.nextFileInfo();
    entries.append(QStringLiteral("%1 %2 %3").arg(info.filePath()).arg(info.size()).arg(
        info.lastModified().toMSecsSinceEpoch()));
  }
  entries.sort();
  return entries;
}

class ProgramFolderLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(archive_.ok()) << archive_.error().toStdString();
    QFile ini(QDir(folder()).filePath(QStringLiteral("PELORIN.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[ENTE]\r\nDENOMINAZIONE=COMUNE DI PROVA\r\nBELFIORE=H501\r\n[ESEG]\r\nPRIMAESECUZIONE=FALSE\r\n");
  }
  QString folder() const { return archive_.programFolder(); }
  QString lockFile() const { return QDir(folder()).filePath(ProgramFolderLock::lockFileName()); }

  test::TestArchive archive_;
};

TEST_F(ProgramFolderLockTest, ASecondDeskOnTheFolderOrThroughALinkIsRefusedAndWritesNothing) {
  const QString link = archive_.root() + QStringLiteral("/collegamento");
  ASSERT_TRUE(QFile::link(folder(), link));
  Desk first(folder());
  ASSERT_TRUE(first.ready()) << first.output().toStdString();

  for (const QString& path : {folder(), link, link + QStringLiteral("/../collegamento")}) {
    SCOPED_TRACE(path.toStdString());
    const QStringList before = snapshot(folder());
    Desk second(path);
    EXPECT_FALSE(second.ready());
    EXPECT_EQ(second.end(), 3);
    EXPECT_EQ(second.output().toStdString(),
              QStringLiteral("box: Il programma è già aperto sulla cartella %1 su questo computer. "
                             "Usare il programma già aperto, oppure chiuderlo e avviarlo di nuovo.\n")
                  .arg(QFileInfo(folder()).canonicalFilePath())
                  .toStdString());
    EXPECT_EQ(snapshot(folder()), before) << "the refused desk wrote in the folder";
  }

  EXPECT_EQ(first.end(), 0);
  EXPECT_FALSE(QFileInfo::exists(lockFile())) << "the lock outlives the desk";
  Desk next(link);
  EXPECT_TRUE(next.ready()) << next.output().toStdString();
  EXPECT_EQ(next.end(), 0);
}

TEST_F(ProgramFolderLockTest, TheLockOfAKilledDeskIsTakenOver) {
  Desk killed(folder());
  ASSERT_TRUE(killed.ready());
  killed.kill();
  ASSERT_TRUE(QFileInfo::exists(lockFile()));

  Desk next(folder());
  EXPECT_TRUE(next.ready()) << next.output().toStdString();
  EXPECT_EQ(next.end(), 0);
}

// Whether a desk on another computer still runs cannot be seen from here.
TEST_F(ProgramFolderLockTest, ALockLeftOnAnotherComputerRefusesAndNamesThatComputer) {
  QFile lock(lockFile());
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  lock.write("4242\nPELORIN\nufficio-tecnico-2\n");
  lock.close();

  Desk second(folder());
  EXPECT_FALSE(second.ready());
  EXPECT_EQ(second.end(), 3);
  EXPECT_EQ(second.output().toStdString(),
            QStringLiteral("box: Il programma è già aperto sulla cartella %1 dal computer ufficio-tecnico-2. "
                           "Chiudere il programma su quel computer e avviarlo di nuovo. Se quel computer "
                           "è spento o si è bloccato, eliminare il file %1/PELORIN.lock e avviarlo di nuovo.\n")
                .arg(QFileInfo(folder()).canonicalFilePath())
                .toStdString());
}

TEST_F(ProgramFolderLockTest, AFolderThatCannotBeWrittenIsToldOnceAtStart) {
  // A user who may not write there: root may write anywhere, so it runs as nobody.
  QStringList runAs;
  if (::geteuid() == 0) {
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/setpriv"))) GTEST_SKIP() << "setpriv missing";
    runAs = {QStringLiteral("/usr/bin/setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
             QStringLiteral("--clear-groups")};
    // A build tree below a folder closed to others cannot be run as nobody.
    if (QProcess::execute(runAs.first(), runAs.mid(1) + QStringList{QStringLiteral("/usr/bin/test"), QStringLiteral("-x"),
                                                                  QStringLiteral(DESK_START_CHILD)}) != 0)
      GTEST_SKIP() << "the test program cannot be run as nobody here";
    ASSERT_TRUE(QFile::setPermissions(archive_.root(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                           QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                           QFileDevice::ExeOther));
  } else {
    ASSERT_TRUE(QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  }
  Desk desk(folder(), runAs);
  const bool ready = desk.ready();
  EXPECT_EQ(desk.end(), 0);
  QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  ASSERT_TRUE(ready) << desk.output().toStdString();
  const QStringList boxes = desk.output().split(QLatin1Char('\n')).filter(QStringLiteral("box: "));
  EXPECT_EQ(boxes.filter(QStringLiteral("Non è possibile scrivere in %1.").arg(QFileInfo(folder()).canonicalFilePath())).size(), 1)
      << desk.output().toStdString();
}

}  // namespace
}  // namespace pelorin
