// Several desks, each a process of its own (DeskStartChild.cpp), on one program folder
// whose archive is on the test server: they start beside each other, a restore waits for
// none of them and is refused while another runs, a killed desk's unfinished import is
// cleaned at the next start while a live one's is not, and a desk whose session the
// server ended goes on at its next action with its hold taken again.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "desk/core/archive/ArchiveLocks.h"
#include "desk/core/backup/Backup.h"
#include "desk/core/context/AppPaths.h"
#include "desk/core/context/ProgramLog.h"
#include "desk/core/import/SupplyFolders.h"
#include "support/DeskProcess.h"
#include "support/RecordingMessages.h"
#include "support/TestServer.h"

namespace pelorin {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const QString kRestore = QStringLiteral("Il ripristino dei dati");

class Desk : public test::DeskProcess {
 public:
  explicit Desk(const QString& folder) : DeskProcess(QStringLiteral(DESK_START_CHILD), {folder}) {}
  // The server's process that serves it now.
  int session() {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("sessione (\\d+)")).match(act("sessione"));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
  }
};

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SeveralDesks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    ASSERT_TRUE(server.makeArchive());
    ASSERT_TRUE(programFolder.isValid());
    paths.programFolder = programFolder.path();
    QFile ini(paths.iniFile());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[ENTE]\r\nBELFIORE=H501\r\n[ESEG]\r\nPRIMAESECUZIONE=FALSE\r\n[ARCHIVIO]\r\nSERVIZIO=" +
              test::TestServer::service().toUtf8() + "\r\n");
  }

  // Until the server has seen the session end (a killed desk's, or one it ended).
  bool sessionGone(int pid) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000) {
      if (server.value(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ?"), {pid})
              .toInt() == 0)
        return true;
      QThread::msleep(20);
    }
    return false;
  }

  // The desks' log, for a failure's cause.
  QString log() const { return QString::fromUtf8(bytesOf(ProgramLog::fileIn(paths.programFolder))); }

  test::TestServer server;
  QTemporaryDir programFolder;
  AppPaths paths;
};

TEST_F(SeveralDesks, DesksStartBesideEachOtherButNotWhileTheArchiveIsHadAlone) {
  Desk first(paths.programFolder), second(paths.programFolder);
  ASSERT_TRUE(first.ready()) << first.output().toStdString();
  ASSERT_TRUE(second.ready()) << second.output().toStdString();
  EXPECT_THAT(second.output().toStdString(), Not(HasSubstr("box:")));
  EXPECT_EQ(first.end(), 0);
  EXPECT_EQ(second.end(), 0);

  // A restore of another desk has it alone: told, and the desk ends writing nothing.
  ArchiveLocks restoring(server.connect());
  const ArchiveLocks::Alone alone(restoring, kRestore);
  ASSERT_TRUE(alone);
  const QByteArray ini = bytesOf(paths.iniFile());
  Desk refused(paths.programFolder);
  EXPECT_EQ(refused.end(), 1);
  EXPECT_THAT(refused.output().toStdString(), HasSubstr("in uso da un altro utente"));
  EXPECT_THAT(refused.output().toStdString(), Not(HasSubstr("pronto")));
  EXPECT_EQ(bytesOf(paths.iniFile()), ini);
  EXPECT_FALSE(QFileInfo::exists(paths.forniture()));
}

TEST_F(SeveralDesks, ARestoreIsRefusedWhileAnotherDeskRunsAndDoneOnceItEnded) {
  ASSERT_TRUE(QDir().mkpath(paths.salvataggi()));
  BackupSettings backup = BackupSettings::forBackup(paths);
  backup.archive = server.db();
  const QString zip = QDir(paths.salvataggi()).filePath(QStringLiteral("PELORIN.ZIP"));
  test::RecordingMessages messages;
  ASSERT_TRUE(runBackup(backup, zip, messages)) << messages.texts().join(u' ').toStdString();
  ASSERT_TRUE(server.exec(QStringLiteral("INSERT INTO PACCHETTI (STUN) VALUES (?)"), {"H501_209901"}));
  const int after = server.count(QStringLiteral("PACCHETTI"));

  Desk other(paths.programFolder), restoring(paths.programFolder);
  ASSERT_TRUE(other.ready()) << other.output().toStdString();
  ASSERT_TRUE(restoring.ready()) << restoring.output().toStdString();
  const std::string refused = restoring.act("ripristina " + zip.toUtf8()).toStdString();
  EXPECT_THAT(refused, HasSubstr("Ripristino non eseguito"));
  EXPECT_THAT(refused, HasSubstr("in uso da un altro utente"));
  EXPECT_EQ(server.count(QStringLiteral("PACCHETTI")), after);

  EXPECT_EQ(other.end(), 0);
  const std::string done = restoring.act("ripristina " + zip.toUtf8()).toStdString();
  EXPECT_THAT(done, HasSubstr("eseguito con successo")) << done;
  EXPECT_EQ(server.count(QStringLiteral("PACCHETTI")), after - 1);
  EXPECT_EQ(restoring.end(), 0);
}

// The desks stop where an import is killed before its commit (ChildDesk.h's stand-in for
// the import, with its claim, its row and its folders).
TEST_F(SeveralDesks, AKilledDesksUnfinishedImportIsCleanedAtTheNextStartAndALiveOnesIsNot) {
  const QString killedStun = QStringLiteral("H501_202301"), liveStun = QStringLiteral("H501_202302");
  const auto left = [&](const QString& stun) {
    QStringList found = QDir(paths.forniture())
                            .entryList({QLatin1Char('.') + stun + QStringLiteral(".part-*")},
                                       QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    if (QFileInfo::exists(QDir(paths.supplyFolder(stun)).filePath(unfinishedMarkName())))
      found << QStringLiteral("marked");
    return found.size();
  };

  Desk killed(paths.programFolder), live(paths.programFolder);
  ASSERT_TRUE(killed.ready()) << killed.output().toStdString();
  ASSERT_TRUE(live.ready()) << live.output().toStdString();
  const int killedSession = killed.session();
  killed.tell("ferma-lettura " + killedStun.toUtf8());
  ASSERT_TRUE(killed.says("fermo")) << killed.output().toStdString() << log().toStdString();
  live.tell("ferma-lettura " + liveStun.toUtf8());
  ASSERT_TRUE(live.says("fermo")) << live.output().toStdString() << log().toStdString();
  ASSERT_EQ(left(killedStun), 2);
  ASSERT_EQ(left(liveStun), 2);

  killed.kill();
  ASSERT_TRUE(sessionGone(killedSession));
  Desk next(paths.programFolder);
  ASSERT_TRUE(next.ready()) << next.output().toStdString();
  EXPECT_EQ(left(killedStun), 0);
  EXPECT_FALSE(QFileInfo::exists(paths.supplyFolder(killedStun)));
  EXPECT_EQ(left(liveStun), 2) << "another desk is reading it";
  EXPECT_THAT(log().toStdString(), HasSubstr(liveStun.toStdString()));

  live.tell("avanti");
  ASSERT_TRUE(live.says("fatto"));
  EXPECT_THAT(live.output().toStdString(), Not(HasSubstr("box:")));
  EXPECT_EQ(left(liveStun), 0);
  EXPECT_TRUE(QFileInfo::exists(paths.supplyFolder(liveStun)));
  const QString stuns = QStringLiteral("SELECT string_agg(STUN, ' ') FROM PACCHETTI");
  EXPECT_EQ(server.value(stuns).toString(), liveStun);
  EXPECT_EQ(live.end(), 0);
  EXPECT_EQ(next.end(), 0);
}

TEST_F(SeveralDesks, ADeskWhoseSessionTheServerEndedGoesOnAtItsNextActionHoldingTheArchive) {
  Desk desk(paths.programFolder);
  ASSERT_TRUE(desk.ready()) << desk.output().toStdString();
  const int first = desk.session();
  ASSERT_GT(first, 0) << desk.output().toStdString();
  ArchiveLocks other(server.connect());
  EXPECT_EQ(ArchiveLocks::Alone(other, kRestore).answer().result, ArchiveLocks::Answer::Result::Held);

  ASSERT_TRUE(server.asSuperuser(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(first)));
  ASSERT_TRUE(sessionGone(first));
  EXPECT_TRUE(ArchiveLocks::Alone(other, kRestore)) << "the hold went with its session";

  const int second = desk.session();
  EXPECT_GT(second, 0) << desk.output().toStdString();
  EXPECT_NE(second, first);
  EXPECT_EQ(ArchiveLocks::Alone(other, kRestore).answer().result, ArchiveLocks::Answer::Result::Held)
      << "taken again with the new session";
  EXPECT_EQ(desk.end(), 0);
}

}  // namespace
}  // namespace pelorin
