// What the program adds to its connections to a server archive, beside the office's service
// (the service's own settings kept, at every connect and reconnect, by the desk and the install
// tool), and a network that goes silent (every packet dropped without a word): found, told
// within its bounds, a long statement never cut by them.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include "desk/core/archive/Archive.h"
#include "desk/core/archive/ArchiveConnection.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/SchemaScript.h"
#include "desk/core/archive/ServerCauses.h"
#include "desk/core/archive/ServerService.h"
#include "desk/core/archive/ServerSettings.h"
#include "support/InstallTool.h"
#include "support/SilentNetwork.h"
#include "support/TestArchive.h"

namespace pelorin::test {
namespace {

QString setting(const QSqlDatabase& db, const QString& name) {
  ArchiveQuery q(db);
  q.prepare("SELECT setting || '/' || source FROM pg_settings WHERE name = ?");
  q.addBindValue(name);
  return q.exec() && q.next() ? q.value(0).toString() : q.lastError().text();
}

QString shown(const QSqlDatabase& db, const QString& what) {
  ArchiveQuery q(db);
  return q.exec("SHOW " + what) && q.next() ? q.value(0).toString() : q.lastError().text();
}

// The options a service's connection carries: the program's bounds for the keys the service
// leaves unset, never one it sets, and the session's name as libpq's fallback.
TEST(ServerNetwork, TheProgramsBoundsGoOnlyWhereTheServiceSetsNone) {
  TestServer server;
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  const QString named = " fallback_application_name='" + sessionName() + "'";
  const QString all =
      "service=archivio connect_timeout=10 tcp_user_timeout=30000 keepalives_idle=20 keepalives_interval=5 "
      "keepalives_count=4" +
      named;
  EXPECT_EQ(serviceConnectOptions("archivio"), all);
  ASSERT_TRUE(
      server.changeService({"tcp_user_timeout=1500", "keepalives_count=9", "options=-c search_path=x"}));
  EXPECT_EQ(serviceConnectOptions("archivio"),
            "service=archivio connect_timeout=10 keepalives_idle=20 keepalives_interval=5" + named);
  // libpq's own variable for the connection's wait is the office's too.
  qputenv("PGCONNECT_TIMEOUT", "4");
  EXPECT_FALSE(serviceConnectOptions("archivio").contains("connect_timeout"));
  qunsetenv("PGCONNECT_TIMEOUT");
  // A service no file defines takes every bound.
  EXPECT_EQ(serviceConnectOptions("altro"), QString(all).replace("archivio", "altro"));
}

// The service is the one libpq takes: without PGSERVICEFILE, the file of HOME's folder
// (whatever the account's home), its section found by a header libpq reads (a comment after
// it); with PGSERVICEFILE, that file alone, the user's never read. A connection through it
// holds the office's bound as the service sets it and the program's where it sets none.
TEST(ServerNetwork, TheServiceIsReadAsLibpqReadsIt) {
  TestServer server;
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  QTemporaryDir home;
  QFile file(home.filePath(".pg_service.conf"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(("# the office's services\n[ufficio] # sportello\n" + server.serviceLines().join('\n') +
              "\ntcp_user_timeout=0\n[altro]\nkeepalives_idle=1\n")
                 .toUtf8());
  file.close();
  const QByteArray serviceFile = qgetenv("PGSERVICEFILE");
  const QByteArray account = qgetenv("HOME");
  qunsetenv("PGSERVICEFILE");
  qputenv("HOME", QFile::encodeName(home.path()));
  const QString options = serviceConnectOptions("ufficio");
  QSqlDatabase db = addServiceConnection("ufficio", "ufficio-home");
  const QSqlError refused = openServerConnection(db);
  const QString inForce = refused.isValid() ? refused.text() : shown(db, "application_name");
  db.close();
  QSqlDatabase::removeDatabase("ufficio-home");
  qputenv("PGSERVICEFILE", serviceFile);
  const bool readWithFileNamed = readService("ufficio").read;
  qputenv("HOME", account);

  EXPECT_EQ(options,
            "service=ufficio connect_timeout=10 keepalives_idle=20 keepalives_interval=5 "
            "keepalives_count=4 fallback_application_name='" +
                sessionName() + "'");
  EXPECT_EQ(inForce, sessionName());
  EXPECT_FALSE(readWithFileNamed) << "PGSERVICEFILE's file replaces the user's";
}

// An office keeps the archive in a schema its service names, with a statement's limit of its
// own: the desk finds the archive there, and its session keeps what the service set, the
// program's own wait for a held row added, after a reconnect too. A setting of the program's
// that the service sets is the service's.
TEST(ServerNetwork, TheDeskKeepsTheServicesSettingsAtEveryConnection) {
  TestServer server;
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  ASSERT_TRUE(server.exec("CREATE SCHEMA ufficio"));
  ASSERT_TRUE(server.exec("SET search_path = ufficio"));
  ASSERT_TRUE(server.makeArchive());
  ASSERT_TRUE(server.changeService(
      {"options=-c search_path=ufficio -c statement_timeout=77s", "application_name=sportello"}));
  EXPECT_EQ(server.value("SELECT count(*) FROM pg_tables WHERE schemaname = 'ufficio'").toInt(),
            int(archiveTableNames().size()) + 1);  // with the restore's mark

  Archive archive(Archive::Service{TestServer::service()});
  const Outcome opened = archive.open();
  ASSERT_TRUE(opened) << opened.message.toStdString();
  const QSqlDatabase db = archive.database();
  const auto expectOffice = [&] {
    EXPECT_EQ(shown(db, "search_path"), "ufficio");
    EXPECT_EQ(shown(db, "statement_timeout"), "77s");
    EXPECT_EQ(shown(db, "application_name"), "sportello");
    EXPECT_EQ(setting(db, "lock_timeout"), "5000/session");
    // The server's own probes of this desk (a unix socket reads them as 0).
    for (const char* probe : {"tcp_keepalives_idle", "tcp_keepalives_interval", "tcp_keepalives_count"})
      EXPECT_TRUE(setting(db, probe).endsWith("/session")) << probe;
  };
  expectOffice();
  ArchiveQuery pid(db);
  ASSERT_TRUE(pid.exec("SELECT pg_backend_pid()") && pid.next());
  const qint64 session = pid.value(0).toLongLong();
  ASSERT_TRUE(server.asSuperuser(QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(session)));
  ArchiveQuery again(db);
  ASSERT_TRUE(again.exec("SELECT pg_backend_pid()") && again.next())
      << again.lastError().text().toStdString();
  EXPECT_NE(again.value(0).toLongLong(), session) << "connected again";
  expectOffice();

  archive.close();
  ASSERT_TRUE(server.changeService({"options=-c search_path=ufficio -c lock_timeout=1234"}));
  ASSERT_TRUE(archive.open());
  EXPECT_TRUE(setting(archive.database(), "lock_timeout").startsWith("1234/"));
}

// The tool's run and how long it took.
std::pair<ToolRun, qint64> timedTool(const QStringList& arguments) {
  QElapsedTimer clock;
  clock.start();
  const ToolRun run = runInstallTool(arguments);
  return {run, clock.elapsed()};
}

// The install tool keeps the service's settings too: the archive goes in the schema it names.
TEST(ServerNetwork, TheInstallToolMakesTheArchiveWhereTheServiceSays) {
  TestServer server;
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  ASSERT_TRUE(server.exec("CREATE SCHEMA ufficio"));
  ASSERT_TRUE(server.changeService({"options=-c search_path=ufficio", "application_name=installazione"}));
  const ToolRun run = runInstallTool({"--servizio", TestServer::service(), server.comuniList()});
  ASSERT_EQ(run.exit, 0) << run.err.toStdString();
  EXPECT_EQ(server.value("SELECT count(*) FROM pg_tables WHERE schemaname = 'ufficio'").toInt(),
            int(archiveTableNames().size()) + 1);  // with the restore's mark
  EXPECT_EQ(server.value("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'").toInt(), 0);
  EXPECT_EQ(server.value("SELECT count(*) FROM ufficio.comuni").toInt(), 4);
}

// A silent network with the install tool connecting: it gives up within its own bound
// (the service sets none), says so and makes nothing.
TEST(ServerNetwork, TheInstallToolGivesUpASilentServer) {
  TestServer server;
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  const std::unique_ptr<SilentNetwork> net = addServiceThroughSilentNetwork(server, "rete", {});
  ASSERT_TRUE(net);
  {
    // Reached once: the network is known, as an office's is, and goes silent after.
    QSqlDatabase reached = addServiceConnection("rete", "rete-reached");
    ASSERT_FALSE(openServerConnection(reached).isValid());
    reached.close();
  }
  QSqlDatabase::removeDatabase("rete-reached");
  ASSERT_TRUE(net->silence()) << net->error().toStdString();
  const auto [run, took] = timedTool({"--servizio", "rete", server.comuniList()});
  EXPECT_EQ(run.exit, 1) << run.err.toStdString();
  // The program's own wait for a connection is 10 s, once; libpq's, without it, over 2 minutes.
  EXPECT_GE(took, 9000);
  EXPECT_LT(took, 19000);
  EXPECT_TRUE(run.err.startsWith("Il server dell'archivio (servizio \"rete\", host " + net->host() +
                                 ") non risponde.\n"))
      << run.err.toStdString();
  ASSERT_TRUE(net->restore());
  EXPECT_EQ(server.value("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'").toInt(), 0);
}

class SilentServer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    net = t.connectThroughSilentNetwork();
    ASSERT_TRUE(net);
  }
  TestArchive t{ArchiveKind::Server};
  std::unique_ptr<SilentNetwork> net;
};

// Idle when the network went silent, the connection is found dead by the probes, with no
// statement sent; a statement then is told at the bound that the server does not answer;
// once the network is back, the next one runs on a connection made again.
TEST_F(SilentServer, IsFoundDeadAndToldWithinTheBounds) {
  QSqlDatabase db = t.db();
  ASSERT_EQ(shown(db, "tcp_user_timeout"), "0") << "the server's side is its unix socket";
  ASSERT_TRUE(net->silence()) << net->error().toStdString();
  const QDeadlineTimer deadline(kToldWithin);
  while (!serverEndedSession(db) && !deadline.hasExpired()) QThread::msleep(50);
  EXPECT_FALSE(deadline.hasExpired()) << "an idle connection gone silent was not found dead";

  // The statement that finds it dead cannot connect again either: told with the network's step.
  QElapsedTimer clock;
  clock.start();
  ArchiveQuery q(db);
  EXPECT_FALSE(q.exec("SELECT 1"));
  EXPECT_LT(clock.elapsed(), kToldWithin);
  EXPECT_TRUE(connectionLost(db, q.lastError()));
  EXPECT_TRUE(archiveFailureMessage(q.lastError()).contains("Verificare il collegamento alla rete"));

  // Sent into the silence, the connection still thought alive: not answered.
  ASSERT_TRUE(net->restore());
  ArchiveQuery back(db);
  ASSERT_TRUE(back.exec("SELECT 2") && back.next()) << back.lastError().text().toStdString();
  ASSERT_TRUE(net->silence());
  clock.restart();
  ArchiveQuery unanswered(db);
  EXPECT_FALSE(unanswered.exec("SELECT 3"));
  EXPECT_LT(clock.elapsed(), kToldWithin);
  EXPECT_EQ(unanswered.lastError().nativeErrorCode(), serverSilentCode())
      << unanswered.lastError().text().toStdString();
  EXPECT_TRUE(connectionLost(db, unanswered.lastError()));
  const QString told = archiveFailureMessage(unanswered.lastError());
  EXPECT_TRUE(told.startsWith("Errore dell'archivio: il server dell'archivio (servizio"))
      << told.toStdString();
  EXPECT_TRUE(
      told.contains(") non risponde.\rVerificare il collegamento alla rete e ripetere l'operazione; se il "
                    "problema si ripete, rivolgersi a chi gestisce il server."))
      << told.toStdString();
  ASSERT_TRUE(net->restore());
  ArchiveQuery again(db);
  EXPECT_TRUE(again.exec("SELECT 4") && again.next()) << again.lastError().text().toStdString();
}

// The server working on a statement past every bound, the network fine: nothing is cut.
TEST_F(SilentServer, ALongStatementIsNotCut) {
  QElapsedTimer clock;
  clock.start();
  ArchiveQuery q(t.db());
  ASSERT_TRUE(q.exec("SELECT pg_sleep(5), 'fatto'") && q.next()) << q.lastError().text().toStdString();
  EXPECT_EQ(q.value(1).toString(), "fatto");
  EXPECT_GE(clock.elapsed(), 5000);
}

// A desk started while the server does not answer is told so, within the bounds.
TEST_F(SilentServer, ADeskStartedOnASilentNetworkIsToldWithinTheBounds) {
  ASSERT_TRUE(net->silence());
  QElapsedTimer clock;
  clock.start();
  Archive archive(Archive::Service{"tramite"});
  const Outcome opened = archive.open();
  EXPECT_LT(clock.elapsed(), kToldWithin);
  EXPECT_FALSE(opened);
  EXPECT_TRUE(opened.message.startsWith("Il server dell'archivio (servizio \"tramite\""))
      << opened.message.toStdString();
}

}  // namespace
}  // namespace pelorin::test
