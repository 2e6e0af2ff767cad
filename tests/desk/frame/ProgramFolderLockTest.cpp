// One desk per program folder: desk processes started on one folder, as the program
// starts (see DeskStartChild.cpp).

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>

#include <functional>
#include <optional>
#include <vector>

#include <unistd.h>

#include "desk/core/frame/ProgramFolderLock.h"
#include "support/DeskProcess.h"
#include "support/TestArchive.h"

namespace pelorin {
namespace {

// A desk started as the program starts, on `folder`.
class Desk : public test::DeskProcess {
 public:
  explicit Desk(const QString& folder, const QStringList& runAs = {})
      : DeskProcess(QStringLiteral(DESK_START_CHILD), {folder}, runAs) {}
};

using test::snapshot;

class ProgramFolderLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(archive_.ok()) << archive_.error().toStdString();
    QFile ini(QDir(folder()).filePath(QStringLiteral("PELORIN.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(
        "[ENTE]\r\nDENOMINAZIONE=COMUNE DI PROVA\r\nBELFIORE=H501\r\n[ESEG]\r\nPRIMAESECUZIONE=FALSE\r\n");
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
  EXPECT_EQ(
      second.output().toStdString(),
      QStringLiteral("box: Il programma è già aperto sulla cartella %1 dal computer ufficio-tecnico-2. "
                     "Chiudere il programma su quel computer e avviarlo di nuovo. Se quel computer "
                     "è spento o si è bloccato, eliminare il file %1/PELORIN.lock e avviarlo di nuovo.\n")
          .arg(QFileInfo(folder()).canonicalFilePath())
          .toStdString());
}

// A folder this user may not write: told once, whether or not a desk that was killed
// left its lock there.
TEST_F(ProgramFolderLockTest, AFolderThatCannotBeWrittenIsToldOnceAtStartEvenWithTheLockOfAKilledDesk) {
  // Root may write anywhere: then the desk runs as nobody.
  QString why;
  const std::optional<QStringList> runAs = test::asOrdinaryUser(QStringLiteral(DESK_START_CHILD), why);
  if (!runAs) {
    GTEST_SKIP() << why.toStdString();
  }
  if (!runAs->isEmpty()) {
    ASSERT_TRUE(QFile::setPermissions(archive_.root(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                           QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                           QFileDevice::ExeOther));
  }
  const auto readOnly = [&](bool yes) {
    return QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                               QFileDevice::ReadOther | QFileDevice::ExeOther |
                                               (yes ? QFileDevice::Permissions() : QFileDevice::WriteOwner));
  };
  for (const bool oldLock : {false, true}) {
    SCOPED_TRACE(oldLock ? "with the lock of a killed desk" : "without a lock");
    if (oldLock) {
      Desk killed(folder());
      ASSERT_TRUE(killed.ready()) << killed.output().toStdString();
      killed.kill();
      ASSERT_TRUE(QFileInfo::exists(lockFile()));
    }
    ASSERT_TRUE(readOnly(true));
    Desk desk(folder(), *runAs);
    const bool ready = desk.ready();
    EXPECT_EQ(desk.end(), 0);
    ASSERT_TRUE(readOnly(false));
    ASSERT_TRUE(ready) << desk.output().toStdString();
    // The start's boxes (the end cannot write the settings either).
    const QStringList boxes =
        desk.output().section(QStringLiteral("pronto\n"), 0, 0).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(boxes.size(), 1) << desk.output().toStdString();
    EXPECT_TRUE(boxes[0].startsWith(
        QStringLiteral("box: Non è possibile scrivere in %1.").arg(QFileInfo(folder()).canonicalFilePath())))
        << boxes[0].toStdString();
  }
}

// A lock file whose holder cannot be read names no running desk: after a short wait
// it is replaced, or, where it cannot be, named with how to remove it.
TEST_F(ProgramFolderLockTest, ALockWhoseHolderCannotBeReadIsTakenOverOrNamed) {
  struct Case {
    const char* name;
    std::function<bool(const QString&)> make;  // makes the lock at that path
    bool takenOver;
  };
  const auto file = [](const QByteArray& bytes) {
    return [bytes](const QString& path) {
      QFile f(path);
      return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
  };
  const std::vector<Case> cases = {
      {"empty", file(""), true},
      {"bytes that are not a lock's text", file(QByteArray("\x00\xff\x13PK\x03\x04", 8)), true},
      {"a text without a process", file("PELORIN\nufficio\n"), true},
      {"a process number cut short", file("4242"), true},
      {"an empty folder", [](const QString& path) { return QDir().mkdir(path); }, true},
      {"a folder holding a file",
       [](const QString& path) {
         return QDir().mkdir(path) && QFile(path + QStringLiteral("/nota.txt")).open(QIODevice::WriteOnly);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.make(lockFile()));
    Desk desk(folder());
    if (c.takenOver) {
      EXPECT_TRUE(desk.ready()) << desk.output().toStdString();
      EXPECT_EQ(desk.output().toStdString(), "pronto\n");
      qint64 pid = 0;
      QString host, program;
      // Read as a desk of an earlier release reads it.
      QLockFile held(lockFile());
      EXPECT_TRUE(held.getLockInfo(&pid, &host, &program));
      EXPECT_EQ(pid, desk.pid());
      EXPECT_EQ(desk.end(), 0);
      EXPECT_FALSE(QFileInfo::exists(lockFile()));
    } else {
      EXPECT_FALSE(desk.ready());
      EXPECT_EQ(desk.end(), 3);
      const QString path = QFileInfo(folder()).canonicalFilePath() + QStringLiteral("/PELORIN.lock");
      EXPECT_EQ(
          desk.output().toStdString(),
          QStringLiteral("box: Il file di blocco %1 è danneggiato o non leggibile e il programma non può "
                         "sostituirlo. Se il programma non è aperto su questa cartella da un altro computer, "
                         "eliminare %1 (o chiedere all'amministratore del computer di eliminarlo) e avviare "
                         "di nuovo il programma.\n")
              .arg(path)
              .toStdString());
      ASSERT_TRUE(QDir(lockFile()).removeRecursively());
    }
  }
}

// On a shared folder, a lock made by another computer's account with mode 600.
TEST_F(ProgramFolderLockTest, ALockThisUserMayNotReadIsTakenOver) {
  QString why;
  const std::optional<QStringList> runAs = test::asOrdinaryUser(QStringLiteral(DESK_START_CHILD), why);
  if (!runAs) {
    GTEST_SKIP() << why.toStdString();
  }
  QFile lock(lockFile());
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  lock.write("4242\nPELORIN\nufficio-tecnico-2\n");
  lock.close();
  if (runAs->isEmpty()) {
    ASSERT_TRUE(lock.setPermissions(QFileDevice::Permissions()));
  } else {
    // The folder and all in it belong to nobody, the lock to root alone.
    ASSERT_TRUE(QFile::setPermissions(archive_.root(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                           QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                           QFileDevice::ExeOther));
    QStringList mine{folder()};
    QDirIterator it(folder(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) mine << it.next();
    mine.removeAll(lockFile());
    for (const QString& path : mine)
      ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), 65534, 65534), 0) << path.toStdString();
    ASSERT_TRUE(lock.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  }
  Desk desk(folder(), *runAs);
  EXPECT_TRUE(desk.ready()) << desk.output().toStdString();
  EXPECT_EQ(desk.output().toStdString(), "pronto\n");
  EXPECT_EQ(desk.end(), 0);
  EXPECT_FALSE(QFileInfo::exists(lockFile()));
}

// A lock holds for the folder it was taken for: a copy of the folder made while its
// desk runs is open nowhere. A lock that does not say its folder (a desk of an earlier
// release) still holds.
TEST_F(ProgramFolderLockTest, ACopiedFolderIsNotHeldByTheDeskOfTheOriginal) {
  Desk original(folder());
  ASSERT_TRUE(original.ready()) << original.output().toStdString();
  const QString copy = archive_.root() + QStringLiteral("/copia");
  ASSERT_EQ(QProcess::execute(QStringLiteral("/bin/cp"), {QStringLiteral("-a"), folder(), copy}), 0);
  const QString copiedLock = QDir(copy).filePath(ProgramFolderLock::lockFileName());
  ASSERT_TRUE(QFileInfo::exists(copiedLock));

  {
    Desk onCopy(copy);
    EXPECT_TRUE(onCopy.ready()) << onCopy.output().toStdString();
    EXPECT_EQ(onCopy.output().toStdString(), "pronto\n");
    Desk second(folder());
    EXPECT_FALSE(second.ready()) << "the original is held by its desk";
    EXPECT_EQ(second.end(), 3);
    EXPECT_EQ(onCopy.end(), 0);
  }

  // The original's lock as a desk of an earlier release writes it: its first lines.
  QFile held(lockFile());
  ASSERT_TRUE(held.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = held.readAll().split('\n');
  ASSERT_GE(lines.size(), 3);
  QFile older(copiedLock);
  ASSERT_TRUE(older.open(QIODevice::WriteOnly));
  older.write(lines[0] + '\n' + lines[1] + '\n' + lines[2] + '\n');
  older.close();
  Desk onCopy(copy);
  EXPECT_FALSE(onCopy.ready());
  EXPECT_EQ(onCopy.end(), 3);
  EXPECT_TRUE(onCopy.output().startsWith(QStringLiteral("box: Il programma è già aperto sulla cartella %1 su "
                                                        "questo computer.")
                                             .arg(QFileInfo(copy).canonicalFilePath())))
      << onCopy.output().toStdString();
  EXPECT_EQ(original.end(), 0);
}

}  // namespace
}  // namespace pelorin
