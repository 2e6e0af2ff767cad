// A desk whose settings name an archive on a server, started as the program starts it:
// each fault of the start is told (which server, what to do, never a password) and the
// program ends writing nothing but the fault's own lines in the log; a start that
// serves names the archive in the log's first line and in the about box.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>

#include <functional>

#include "desk/core/archive/ServerConnection.h"
#include "desk/core/frame/DataModule.h"
#include "desk/core/frame/DeskStart.h"
#include "support/DeskProcess.h"
#include "support/Folders.h"
#include "support/MutePort.h"
#include "support/RecordingMessages.h"
#include "support/RecordingShell.h"
#include "support/TestServer.h"
#include "support/ThrowAwayAccounts.h"

namespace pelorin::test {
namespace {

const QString kHeading = QStringLiteral("Impossibile avviare il programma.\r");
// The box names the server in full before the step: its administrator in short.
const QString kWho = QStringLiteral("rivolgersi a chi gestisce il server");

// A program folder on a fresh database of the run's server, its settings naming a
// service; a password file for the role that logs in with a password.
struct ServerDesk {
  TestServer server;
  QTemporaryDir dir;
  QString folder = QDir::cleanPath(dir.filePath("PELORIN"));
  RecordingMessages messages;
  RecordingShell shell;

  bool nameService(const QString& service) {
    QFile ini(folder + "/PELORIN.INI");
    return QDir().mkpath(folder) && ini.open(QIODevice::WriteOnly) &&
           ini.write(("[ARCHIVIO]\r\nSERVIZIO=" + service + "\r\n").toUtf8()) > 0;
  }
  // A service "chiave" logging in as the role with a password, found in a password file
  // that holds `password`.
  bool serviceWithPassword(const QString& password) {
    const QString passfile = dir.filePath("pgpass");
    QFile file(passfile);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(("*:*:*:" + TestServer::passwordRole() + ":" + password + "\n").toUtf8()) <= 0)
      return false;
    file.close();
    // libpq reads no password file others may read.
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
           server.addService("chiave", {"user=" + TestServer::passwordRole(), "passfile=" + passfile,
                                        "dbname=" + server.databaseName()});
  }
  QString log() const { return QString::fromUtf8(readAll(folder + "/pelorin.log")); }
  // The folder's entries but the log.
  QStringList written() const {
    QStringList entries = snapshot(folder);
    entries.removeIf([](const QString& e) { return e.contains("/pelorin.log "); });
    return entries;
  }
};

// Each fault: what the start tells, the program ending, the folder as it was.
TEST(ServerStart, EachFaultIsToldAndTheProgramEndsWritingNothing) {
  QTemporaryDir noServer;
  const struct {
    const char* what;
    std::function<QString(ServerDesk&)> prepare;  // the service the settings name
    QStringList told;                             // pieces of the text after the heading
    const char* logged;                           // the fault's line in the log
  } cases[] = {
      {"no server answers",
       [&](ServerDesk& d) {
         d.server.addService("spento", {"host=" + noServer.path()});
         return QStringLiteral("spento");
       },
       {"Il server dell'archivio (servizio \"spento\", host " + noServer.path() +
        ") non risponde.\rVerificare il collegamento alla rete; se il problema "
        "si ripete, " +
        kWho + "."},
       "Collegamento con il server dell'archivio non riuscito (servizio \"spento\""},
      // A rule: what the name may hold, not what this one holds.
      {"a service name the settings may not hold",
       [](ServerDesk&) { return QStringLiteral("archivio comune"); },
       {"Il nome del servizio dell'archivio scritto in PELORIN.INI (sezione ARCHIVIO, voce SERVIZIO), "
        "\"archivio comune\", non è valido: può contenere solo lettere, cifre, trattini (-), trattini "
        "bassi (_) e punti (.).\rCorreggerlo in PELORIN.INI."},
       "Collegamento con il server dell'archivio non riuscito (servizio \"archivio comune\""},
      {"the service is in no service file",
       [](ServerDesk&) { return QStringLiteral("nessuno"); },
       {"Il servizio \"nessuno\" dell'archivio, scritto in PELORIN.INI (sezione ARCHIVIO, voce SERVIZIO), "
        "non è "
        "definito "
        "in "
        "nessun file dei servizi (",
        "Far definire il servizio su questo computer da chi gestisce il server dell'archivio, oppure "
        "correggere "
        "il nome in PELORIN.INI."},
       "Collegamento con il server dell'archivio non riuscito (servizio \"nessuno\""},
      {"a password asked and none given",
       [](ServerDesk& d) {
         d.server.addService("chiave",
                             {"user=" + TestServer::passwordRole(), "dbname=" + d.server.databaseName()});
         return QStringLiteral("chiave");
       },
       {"Per l'utente \"pelorin_chiave\", il server dell'archivio (servizio \"chiave\", host ",
        ") chiede una password che su questo computer non è stata registrata.\rPer farla registrare nel file "
        "delle password, " +
            kWho + "."},
       "Collegamento con il server dell'archivio non riuscito (servizio \"chiave\""},
      {"the password refused",
       [](ServerDesk& d) {
         d.serviceWithPassword("sbagliata-123");
         return QStringLiteral("chiave");
       },
       {"Il server dell'archivio (servizio \"chiave\", host ",
        ") ha rifiutato la password dell'utente \"pelorin_chiave\".\rPer farla correggere nel file delle "
        "password di questo computer, " +
            kWho + "."},
       "Collegamento con il server dell'archivio non riuscito (servizio \"chiave\""},
      // libpq skips it, with a warning of its own on the standard error, never the clerk's.
      {"a password file others may read",
       [](ServerDesk& d) {
         d.serviceWithPassword(TestServer::rolePassword());
         QFile(d.dir.filePath("pgpass"))
             .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
         return QStringLiteral("chiave");
       },
       {"Il server dell'archivio (servizio \"chiave\", host ",
        ") chiede la password dell'utente \"pelorin_chiave\", ma il file delle password di questo computer (",
        "pgpass) non viene letto, perché anche altri utenti del computer possono leggerlo.\rPer renderlo "
        "leggibile solo dal suo proprietario, " +
            kWho + "."},
       "Collegamento con il server dell'archivio non riuscito (servizio \"chiave\""},
      {"the schema the service's search_path names is missing",
       [](ServerDesk& d) {
         d.server.changeService({"options=-c search_path=ufficio"});
         return TestServer::service();
       },
       {"Sul server dell'archivio (servizio \"archivio\", host ",
        ") non esiste lo schema \"ufficio\" del database ",
        ", dove il programma cerca l'archivio.\rPer far creare lo schema e preparare l'archivio, " + kWho +
            ", poi riavviare il programma."},
       "Tabelle trovate sul server dell'archivio (servizio \"archivio\""},
      {"no such database on the server",
       [](ServerDesk& d) {
         d.server.addService("altrove", {"dbname=nessuno"});
         return QStringLiteral("altrove");
       },
       {"Sul server dell'archivio (servizio \"altrove\", host ",
        ") non esiste il database dell'archivio \"nessuno\".\rPer far correggere il servizio o creare il "
        "database, " +
            kWho + "."},
       "Collegamento con il server dell'archivio non riuscito (servizio \"altrove\""},
      {"a database without tables",
       [](ServerDesk&) { return TestServer::service(); },
       {") è vuoto: non contiene le tabelle dell'archivio.\rPer far preparare l'archivio (con il comando "
        "PelorinMakeArchive --servizio archivio e l'elenco dei comuni), " +
        kWho + ", poi riavviare il programma."},
       "Tabelle trovate sul server dell'archivio (servizio \"archivio\""},
      {"a database of other tables",
       [](ServerDesk& d) {
         d.server.exec("CREATE TABLE registro (numero integer)");
         return TestServer::service();
       },
       {") non contiene le tabelle dell'archivio ma altre tabelle (registro): non è un archivio di "
        "PELORIN.\r"},
       "Tabelle trovate sul server dell'archivio (servizio \"archivio\""},
      {"an archive without one of its tables",
       [](ServerDesk& d) {
         d.server.makeArchive();
         d.server.exec("DROP TABLE SOG CASCADE");
         return TestServer::service();
       },
       {") contiene solo una parte delle tabelle dell'archivio: mancano sog.\r"},
       "Tabelle trovate sul server dell'archivio (servizio \"archivio\""},
      // It would start, list and end without a word, and have its first import refused.
      {"a role that may only read the archive",
       [](ServerDesk& d) {
         d.server.makeArchive();
         d.server.exec("GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + TestServer::passwordRole());
         d.server.exec("GRANT UPDATE ON ORVEL TO " + TestServer::passwordRole());
         d.serviceWithPassword(TestServer::rolePassword());
         return QStringLiteral("chiave");
       },
       {"Il server dell'archivio (servizio \"chiave\", host ",
        ") permette all'utente \"pelorin_chiave\" solo di leggere l'archivio: non può registrarvi forniture, "
        "trasmissioni né esiti.\rPer avere il permesso di modificare l'archivio, " +
            kWho + "."},
       "Tabelle dell'archivio che l'utente pelorin_chiave non può modificare (servizio \"chiave\""},
      // Another desk's transaction holds a main table past the program's wait: the start is
      // what the clerk does again.
      {"a main table another desk holds",
       [](ServerDesk& d) {
         d.server.makeArchive();
         QSqlQuery other(d.server.connect());
         EXPECT_TRUE(other.exec("BEGIN") && other.exec("LOCK TABLE ORVEL IN ACCESS EXCLUSIVE MODE"));
         return TestServer::service();
       },
       {"La tabella ORVEL non può essere aperta: l'archivio dei dati è in uso da un altro utente.\r"
        "Avviare di nuovo il programma più tardi."},
       "Errore del server dell'archivio (servizio \"archivio\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ServerDesk d;
    ASSERT_TRUE(d.server.ok());
    ASSERT_TRUE(d.nameService(c.prepare(d)));
    const QStringList before = d.written();
    {
      DeskStart desk(d.folder, d.messages, d.shell);
      ASSERT_TRUE(desk.lockFolder());
      EXPECT_FALSE(desk.start());
      EXPECT_TRUE(desk.dataModule().endsProgram());
      // The program ends here, without the data module's end.
    }
    ASSERT_EQ(d.messages.boxes().size(), 1) << d.messages.texts().join("|").toStdString();
    EXPECT_EQ(d.messages.boxes()[0].kind, RecordingMessages::Kind::Error);
    const QString told = d.messages.boxes()[0].text;
    EXPECT_TRUE(told.startsWith(kHeading)) << told.toStdString();
    for (const QString& piece : c.told) EXPECT_TRUE(told.contains(piece)) << told.toStdString();
    EXPECT_FALSE(told.contains("sbagliata") || told.contains(TestServer::rolePassword()));
    EXPECT_EQ(d.written(), before);
    const QString log = d.log();
    EXPECT_EQ(log.count('\n'), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
    EXPECT_FALSE(log.contains("sbagliata") || log.contains(TestServer::rolePassword()));
  }
}

// The program itself, a process of its own: the fault told, the program ended at once
// with its exit code, the folder as it was.
TEST(ServerStart, TheProgramEndsAtAFaultOfItsServer) {
  ServerDesk d;
  ASSERT_TRUE(d.server.ok());
  ASSERT_TRUE(d.nameService("nessuno"));
  const QStringList before = d.written();
  DeskProcess desk(DESK_START_CHILD, {d.folder});
  EXPECT_FALSE(desk.ready());
  EXPECT_EQ(desk.end(), 1);
  EXPECT_TRUE(desk.output().contains("Il servizio \"nessuno\" dell'archivio")) << desk.output().toStdString();
  EXPECT_EQ(d.written(), before);
  EXPECT_EQ(d.log().count('\n'), 1) << d.log().toStdString();
}

// A start that serves, through a role that logs in with its password: the log's first
// line and the archive's description (what the about box shows) name the service, its
// host and its database, never the password.
TEST(ServerStart, TheLogAndTheDescriptionNameTheServerArchiveWithoutItsPassword) {
  ServerDesk d;
  ASSERT_TRUE(d.server.ok());
  ASSERT_TRUE(d.server.makeArchive());
  ASSERT_TRUE(d.server.exec("GRANT ALL ON ALL TABLES IN SCHEMA public TO " + TestServer::passwordRole()));
  ASSERT_TRUE(d.server.exec("GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO " + TestServer::passwordRole()));
  ASSERT_TRUE(d.serviceWithPassword(TestServer::rolePassword()));
  ASSERT_TRUE(d.nameService("chiave"));
  QString described;
  {
    DeskStart desk(d.folder, d.messages, d.shell);
    ASSERT_TRUE(desk.lockFolder());
    ASSERT_TRUE(desk.start()) << d.messages.texts().join("|").toStdString();
    described = desk.dataModule().archive().description();
    desk.dataModule().end();
  }
  const QString host = d.server.value("SELECT current_setting('unix_socket_directories')").toString();
  EXPECT_EQ(described, QStringLiteral("sul server (servizio \"chiave\", host %1, database %2)")
                           .arg(host, d.server.databaseName()));
  const QString first = d.log().section('\n', 0, 0);
  EXPECT_TRUE(first.endsWith("  Avvio del programma, archivio: " + described)) << first.toStdString();
  EXPECT_FALSE(d.log().contains(TestServer::rolePassword()));
  EXPECT_TRUE(d.messages.empty()) << d.messages.texts().join("|").toStdString();
}

// A server that takes the connection and never answers: the start tells it within the one
// wait for a connection (here PGCONNECT_TIMEOUT's 4 s), not once more to find out why.
TEST(ServerStart, AServerThatNeverAnswersIsToldWithinOneWait) {
  ServerDesk d;
  ASSERT_TRUE(d.server.ok());
  MutePort mute;
  ASSERT_TRUE(mute.ok());
  ASSERT_TRUE(d.server.addService("muto", {"host=127.0.0.1", QStringLiteral("port=%1").arg(mute.port())}));
  ASSERT_TRUE(d.nameService("muto"));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PGCONNECT_TIMEOUT", "4");
  QElapsedTimer took;
  took.start();
  DeskProcess desk(DESK_START_CHILD, {d.folder}, {}, env);
  EXPECT_FALSE(desk.ready());
  EXPECT_EQ(desk.end(), 1);
  EXPECT_GE(took.elapsed(), 4000);
  EXPECT_LT(took.elapsed(), 7500) << "connected twice";
  EXPECT_TRUE(
      desk.output().contains("Il server dell'archivio (servizio \"muto\", host "
                             "127.0.0.1) non risponde."))
      << desk.output().toStdString();
}

// A clerk's account whose HOME is not its home folder, both holding the service: the desk
// reads HOME's, as libpq does, its section under a header with a comment after it; the
// connection keeps the office's bound and takes the program's where the service sets none;
// the session is named by the program and the computer; the password the service file
// holds is warned of in the log, never written there.
TEST(ServerStart, TheDeskReadsTheServiceAsLibpqDoes) {
  ThrowAwayAccounts clerk(1);
  if (!clerk.ok()) GTEST_SKIP() << clerk.why().toStdString();
  ServerDesk d;
  ASSERT_TRUE(d.server.ok());
  ASSERT_TRUE(d.server.makeArchive());
  ASSERT_TRUE(d.nameService("ufficio"));
  ASSERT_TRUE(QFile(d.folder).setPermissions(QFile::Permissions(0x7777)));
  ASSERT_TRUE(QFile(d.folder + "/PELORIN.INI").setPermissions(QFile::Permissions(0x6666)));
  ASSERT_TRUE(QFile(d.dir.path()).setPermissions(QFile::Permissions(0x7755)));
  const auto serviceFile = [&](const QString& folder, const QString& section) {
    QFile file(folder + "/.pg_service.conf");
    return file.open(QIODevice::WriteOnly) && file.write(section.toUtf8()) > 0;
  };
  const QString lines = d.server.serviceLines().join('\n');
  ASSERT_TRUE(serviceFile(clerk.home(0), "[ufficio]\n" + lines +
                                             "\nconnect_timeout=1\nkeepalives_idle=1\nkeepalives_interval=1\n"
                                             "keepalives_count=1\n"));
  QTemporaryDir home;
  ASSERT_TRUE(QFile(home.path()).setPermissions(QFile::Permissions(0x7755)));
  ASSERT_TRUE(serviceFile(home.path(),
                          "[ufficio] # sportello\n" + lines + "\ntcp_user_timeout=0\npassword=nascosta\n"));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("PGSERVICEFILE");
  env.insert("HOME", home.path());

  DeskProcess desk(DESK_START_CHILD, {d.folder}, clerk.runAs(0), env);
  ASSERT_TRUE(desk.ready()) << desk.output().toStdString();
  const QString options = desk.act("collegamento");
  const QRegularExpressionMatch session = QRegularExpression("sessione (\\d+)").match(desk.act("sessione"));
  ASSERT_TRUE(session.hasMatch()) << desk.output().toStdString();
  const QString named =
      d.server
          .value("SELECT application_name FROM pg_stat_activity WHERE pid = ?", {session.captured(1).toInt()})
          .toString();
  EXPECT_EQ(desk.end(), 0) << desk.output().toStdString();

  const QString program = QFileInfo(DESK_START_CHILD).fileName() + " " + QSysInfo::machineHostName();
  EXPECT_TRUE(
      options.contains("collegamento service=ufficio connect_timeout=10 keepalives_idle=20 "
                       "keepalives_interval=5 keepalives_count=4 fallback_application_name='" +
                       program + "'\n"))
      << options.toStdString();
  EXPECT_EQ(named, program);
  EXPECT_TRUE(d.log().contains(servicePasswordWarning("ufficio"))) << d.log().toStdString();
  EXPECT_FALSE(d.log().contains("nascosta"));
}

}  // namespace
}  // namespace pelorin::test
