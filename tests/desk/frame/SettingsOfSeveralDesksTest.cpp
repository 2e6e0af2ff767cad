// One PELORIN.INI saved by several desks: each writes over the file as it is then only the
// keys it changed, and saves take turns under a lock file that a killed desk cannot keep.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "desk/core/frame/DeskSettings.h"
#include "desk/core/frame/IniFile.h"
#include "support/Folders.h"

using pelorin::DeskSettings;
using pelorin::IniFile;
using Result = IniFile::Saved::Result;

using pelorin::test::writeFile;

namespace {

const QByteArray kOffice =
    "[ENTE]\r\nDENOMINAZIONE=COMUNE DI ROMA\r\nTEL=06 1\r\nFAX=06 2\r\nBELFIORE=H501\r\n"
    "[ESEG]\r\nPRIMAESECUZIONE=FALSE\r\n[STAMPANTE]\r\nMODELLO=Laser 2\r\n";

// A desk as the program holds its settings: read at start, every value written at a save.
struct Desk {
  explicit Desk(const QString& path) : path(path) {
    EXPECT_TRUE(ini.load(path).ok);
    pelorin::loadSettings(ini, settings);
  }
  Result save() {
    pelorin::saveSettings(ini, settings);
    return ini.save(path).result;
  }
  QString path;
  IniFile ini;
  DeskSettings settings;
};

std::optional<QString> valueNow(const QString& path, const char* section, const char* key) {
  IniFile now;
  EXPECT_TRUE(now.load(path).ok);
  return now.value(section, key);
}

}  // namespace

// Two desks that read the same file, each changing what its clerk changed, then saving at
// "Salva" and again at its end: each key as the last desk that changed it saved it, keys
// neither changed as the file held them, the file's other lines untouched.
TEST(SettingsOfSeveralDesks, EachSaveWritesOnlyWhatItsDeskChanged) {
  using Edit = std::function<void(DeskSettings&)>;
  const struct {
    const char* what;
    Edit first, second;
    const char *tel, *fax, *denominazione;
  } cases[] = {
      {"different keys", [](DeskSettings& s) { s.ente.tel = "06 11"; },
       [](DeskSettings& s) { s.ente.fax = "06 22"; }, "06 11", "06 22", "COMUNE DI ROMA"},
      {"the same key", [](DeskSettings& s) { s.ente.tel = "06 11"; },
       [](DeskSettings& s) { s.ente.tel = "06 33"; }, "06 33", "06 2", "COMUNE DI ROMA"},
      {"a key changed and changed back",
       [](DeskSettings& s) { s.ente.denominazione = "COMUNE DI ROMA CAPITALE"; },
       [](DeskSettings& s) {
         s.ente.denominazione = "X";
         s.ente.denominazione = "COMUNE DI ROMA";
       },
       "06 1", "06 2", "COMUNE DI ROMA CAPITALE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath("PELORIN.INI");
    writeFile(path, kOffice);
    Desk first(path), second(path);
    c.first(first.settings);
    ASSERT_EQ(first.save(), Result::Done);
    c.second(second.settings);
    ASSERT_EQ(second.save(), Result::Done);
    // Both end: their last saves change nothing the other saved.
    ASSERT_EQ(first.save(), Result::Done);
    ASSERT_EQ(second.save(), Result::Done);
    EXPECT_EQ(valueNow(path, "ENTE", "TEL"), c.tel);
    EXPECT_EQ(valueNow(path, "ENTE", "FAX"), c.fax);
    EXPECT_EQ(valueNow(path, "ENTE", "DENOMINAZIONE"), c.denominazione);
    const QByteArray bytes = pelorin::test::readAll(path);
    EXPECT_TRUE(bytes.startsWith("[ENTE]\r\nDENOMINAZIONE=")) << bytes.toStdString();
    EXPECT_TRUE(bytes.endsWith("[STAMPANTE]\r\nMODELLO=Laser 2\r\n")) << bytes.toStdString();
    EXPECT_EQ(pelorin::test::filesBelow(dir.path()), QStringList{"PELORIN.INI"});
  }
}

// A line taken out of the file by hand while a desk runs: the desk that did not change its
// key leaves it out, at "Salva" and at its end; a key it did change comes back.
TEST(SettingsOfSeveralDesks, AKeyRemovedByHandStaysRemovedUnlessTheDeskChangedIt) {
  QTemporaryDir dir;
  const QString path = dir.filePath("PELORIN.INI");
  writeFile(path, kOffice);
  Desk desk(path);
  QByteArray byHand = kOffice;
  byHand.replace("FAX=06 2\r\n", "").replace("[STAMPANTE]\r\nMODELLO=Laser 2\r\n", "");
  byHand.replace("TEL=06 1\r\n", "");
  writeFile(path, byHand);
  desk.settings.ente.tel = "06 11";
  ASSERT_EQ(desk.save(), Result::Done);
  ASSERT_EQ(desk.save(), Result::Done);
  const QByteArray bytes = pelorin::test::readAll(path);
  EXPECT_FALSE(bytes.contains("FAX")) << bytes.toStdString();
  EXPECT_FALSE(bytes.contains("STAMPANTE")) << bytes.toStdString();
  EXPECT_EQ(valueNow(path, "ENTE", "TEL"), "06 11");
  // Keys missing from the file when the desk read it are its own: written.
  EXPECT_EQ(valueNow(path, "ENTE", "CODICEFISCALE"), "");
}

// Another desk's save under way: a save waits for it, and gives up past its wait with the
// clerk's text, the file as it was.
TEST(SettingsOfSeveralDesks, ASaveWaitsForAnotherDesksSave) {
  QTemporaryDir dir;
  const QString path = dir.filePath("PELORIN.INI");
  writeFile(path, kOffice);
  Desk desk(path);
  desk.settings.ente.tel = "06 11";
  QLockFile other(IniFile::lockFileOf(path));
  ASSERT_TRUE(other.tryLock(0));

  desk.ini.setLockWait(std::chrono::milliseconds(300));
  QElapsedTimer timer;
  timer.start();
  pelorin::saveSettings(desk.ini, desk.settings);
  const IniFile::Saved refused = desk.ini.save(path);
  EXPECT_GE(timer.elapsed(), 300);
  EXPECT_EQ(refused.result, Result::Failed);
  EXPECT_EQ(refused.message.toStdString(),
            "Impossibile salvare il file " + path.toStdString() +
                ": in questo momento è in uso da un altro utente, che sta salvando le impostazioni.\r"
                "Il file precedente con lo stesso nome è rimasto com'era.\r"
                "Attendere qualche istante, poi salvare di nuovo le impostazioni.");
  EXPECT_EQ(pelorin::test::readAll(path), kOffice);

  desk.ini.setLockWait(std::chrono::milliseconds(5000));
  std::thread ends([&] {
    QThread::msleep(300);
    other.unlock();
  });
  timer.restart();
  EXPECT_EQ(desk.save(), Result::Done);
  ends.join();
  EXPECT_GE(timer.elapsed(), 250);
  EXPECT_EQ(valueNow(path, "ENTE", "TEL"), "06 11");
  EXPECT_EQ(pelorin::test::filesBelow(dir.path()), QStringList{"PELORIN.INI"});
}

// A lock no desk is saving under is taken over at once: one whose desk ended on this
// computer, one left on another computer long ago, one with nothing in it. One another
// computer made a moment ago may be a save under way: waited for.
TEST(SettingsOfSeveralDesks, ALockLeftByAKilledDeskDoesNotBlockASave) {
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ASSERT_GT(ended, 0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const QByteArray here = QSysInfo::machineHostName().toUtf8();
  const QByteArray thisComputer =
      QByteArray::number(ended) + "\nPelorin\n" + here + "\n" + QSysInfo::machineUniqueId() + "\n";
  const QByteArray anotherComputer = "4242\nPelorin\naltro-pc\n0123456789abcdef\n";
  const struct {
    const char* what;
    QByteArray lock;
    int ageSeconds;
    Result result;
  } cases[] = {
      {"a desk ended on this computer", thisComputer, 0, Result::Done},
      {"another computer's, long ago", anotherComputer, 60, Result::Done},
      {"nothing in it", "", 60, Result::Done},
      {"another computer's, a moment ago", anotherComputer, 0, Result::Failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath("PELORIN.INI");
    writeFile(path, kOffice);
    {
      QFile lock(IniFile::lockFileOf(path));
      ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
      ASSERT_EQ(lock.write(c.lock), c.lock.size());
      ASSERT_TRUE(lock.flush());
      ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-c.ageSeconds),
                                   QFileDevice::FileModificationTime));
    }
    Desk desk(path);
    desk.settings.ente.tel = "06 11";
    desk.ini.setLockWait(std::chrono::milliseconds(1500));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(desk.save(), c.result);
    if (c.result == Result::Done) {
      EXPECT_LT(timer.elapsed(), 1500);
      EXPECT_EQ(valueNow(path, "ENTE", "TEL"), "06 11");
      EXPECT_EQ(pelorin::test::filesBelow(dir.path()), QStringList{"PELORIN.INI"});
    } else {
      EXPECT_EQ(pelorin::test::readAll(path), kOffice);
    }
  }
}
