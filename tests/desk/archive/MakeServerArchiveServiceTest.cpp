// The install tool PelorinMakeArchive --servizio before it makes anything: a connection
// through the service that fails is told by its cause, as the desk tells it, with the
// administrator's one step; a search_path whose schema keeps the archive out is named with
// the statement that mends it; its session is named on the server; a password in the
// service file is warned of. Every run is a process of its own (support/InstallTool.h).

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include "desk/core/archive/SchemaScript.h"
#include "desk/core/archive/ServerConnection.h"
#include "support/InstallTool.h"
#include "support/TestServer.h"

namespace pelorin::test {
namespace {

// A password file holding `password` for the role that logs in with one, with `mode`.
QString passwordFile(TestServer& server, const QString& name, const QString& password,
                     QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner) {
  const QString path = server.folder() + "/" + name;
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly) &&
              file.write(("*:*:*:" + TestServer::passwordRole() + ":" + password + "\n").toUtf8()) > 0);
  file.close();
  EXPECT_TRUE(file.setPermissions(mode));
  return path;
}

// The service `name` logging in as the role with a password, from `passfile`.
bool addRoleService(TestServer& server, const QString& name, const QString& passfile,
                    const QStringList& more = {}) {
  return server.addService(name, QStringList{"user=" + TestServer::passwordRole(), "passfile=" + passfile,
                                             "dbname=" + server.databaseName()} +
                                     more);
}

QString host(TestServer& server) {
  return server.value("SELECT current_setting('unix_socket_directories')").toString();
}

// Each way a connection fails: the desk's cause (with "ruolo" for its user), the step, the
// server's words on the labelled last line; libpq's own warning never printed; no password
// shown.
TEST(MakeServerArchiveService, EachConnectionFaultIsToldByItsCauseWithItsStep) {
  TestServer server;
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  const QString list = server.comuniList();
  const QString right = TestServer::rolePassword();
  const QString noFile = server.folder() + "/nessuno";
  const QString wrongFile = passwordFile(server, "sbagliata", "sbagliata-123");
  const QString openFile = passwordFile(
      server, "aperta", right, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  ASSERT_TRUE(addRoleService(server, "senza", noFile));
  ASSERT_TRUE(addRoleService(server, "rifiutata", wrongFile));
  ASSERT_TRUE(addRoleService(server, "aperta", openFile));
  ASSERT_TRUE(server.addService("perso", {"dbname=nessun_database"}));
  QTemporaryDir noServer;
  ASSERT_TRUE(server.addService("spento", {"host=" + noServer.path()}));
  ASSERT_TRUE(server.addService("giusto", {"password=Segreto-42", "dbname=" + server.databaseName()}));
  const QString at = "(servizio \"%1\", host " + host(server) + ")";
  const QString again = ", poi eseguire di nuovo il comando.";
  struct Case {
    QStringList arguments;
    int exit;
    QStringList told;  // pieces of what the tool says, in order
  };
  const Case cases[] = {
      {{"--servizio", "nessuno", list},
       1,
       {"Il servizio \"nessuno\" non è definito in nessun file dei servizi (" + server.serviceFile() + ", "}},
      {{"--servizio", "senza", list},
       1,
       {"Per il ruolo \"pelorin_chiave\", il server dell'archivio " + at.arg("senza") +
        " chiede una password che su questo computer non è stata registrata.\nRegistrare la password del "
        "ruolo "
        "nel file delle password (" +
        noFile + ", leggibile solo dal suo proprietario)" + again + "\nDettaglio: "}},
      {{"--servizio", "rifiutata", list},
       1,
       {"Il server dell'archivio " + at.arg("rifiutata") +
            " ha rifiutato la password del ruolo \"pelorin_chiave\".\nCorreggere la password del ruolo nel "
            "file "
            "delle password (" +
            wrongFile + ")" + again + "\nDettaglio: ",
        "(codice 28P01)\n"}},
      // libpq skips it with a warning of its own on the standard error, never shown.
      {{"--servizio", "aperta", list},
       1,
       {"Il server dell'archivio " + at.arg("aperta") +
        " chiede la password del ruolo \"pelorin_chiave\", ma il file delle password di questo computer (" +
        openFile +
        ") non viene letto, perché anche altri utenti del computer possono leggerlo.\nRenderlo leggibile "
        "solo dal "
        "suo proprietario (chmod 600 " +
        openFile + ")" + again}},
      {{"--servizio", "perso", list},
       1,
       {"Sul server dell'archivio " + at.arg("perso") +
            " non esiste il database dell'archivio \"nessun_database\".\nCreare il database vuoto del ruolo "
            "come "
            "dice il primo passo dell'installazione (createdb -O pelorin -E UTF8 -T template0 "
            "nessun_database), o "
            "correggere il nome nel servizio" +
            again + "\nDettaglio: ",
        "(codice 3D000)\n"}},
      // The desk's words for a server that takes no connection (ServerStartTest), with the
      // administrator's step.
      {{"--servizio", "spento", list},
       1,
       {"Il server dell'archivio (servizio \"spento\", host " + noServer.path() +
        ") non risponde.\nControllare la rete e che il server sia in funzione" + again + "\nDettaglio: "}},
      {{"--servizio", "archivio host=altrove", list}, 1, {"Nome di servizio non valido"}},
      {{"--servizio"}, 2, {"uso: PelorinMakeArchive"}},
      // The password of a service the server does not ask for is never shown either.
      {{"--servizio", "giusto", list},
       0,
       {servicePasswordWarning("giusto") + "\n", "Archivio creato sul servizio \"giusto\" (4 comuni)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const ToolRun run = runInstallTool(c.arguments);
    EXPECT_EQ(run.exit, c.exit) << run.err.toStdString();
    const QString said = run.err + run.out;
    qsizetype from = 0;
    for (const QString& told : c.told) {
      const qsizetype at = said.indexOf(told, from);
      EXPECT_GE(at, 0) << told.toStdString() << "\n---\n" << said.toStdString();
      from = at < 0 ? from : at + told.size();
    }
    for (const QString& secret : {right, QStringLiteral("sbagliata-123"), QStringLiteral("Segreto-42")})
      EXPECT_FALSE(said.contains(secret)) << said.toStdString();
  }
}

// The schema where the archive goes, by the session's search_path, missing or closed to the
// role: named, with where the search_path comes from and the statement that mends it;
// nothing made. Once that statement has run, the same command makes the archive there.
TEST(MakeServerArchiveService, ASchemaThatKeepsTheArchiveOutIsNamedWithTheStatementThatMendsIt) {
  struct Case {
    const char* what;
    QString service;
    QStringList before;  // the superuser's statements first
    QString told;
    QString mend;  // the statement the tool gives
    QString schema;
  };
  const QString role = TestServer::passwordRole();
  const Case cases[] = {
      {"missing",
       "archivio",
       {},
       "Lo schema \"ufficio\" del search_path (dalle opzioni del servizio) non esiste nel database del "
       "servizio "
       "\"archivio\": l'archivio non viene creato.\nCreare lo schema, del ruolo, poi eseguire di nuovo il "
       "comando: ",
       "CREATE SCHEMA ufficio AUTHORIZATION pelorin",
       "ufficio"},
      {"closed to the role",
       "ruolo",
       {"CREATE SCHEMA ufficio"},
       "Il ruolo \"pelorin_chiave\" non può usare lo schema \"ufficio\" del search_path (dalle opzioni del "
       "servizio) nel database del servizio \"ruolo\": l'archivio non viene creato.\nDare al ruolo il "
       "permesso di "
       "usare lo schema e di crearvi tabelle, poi eseguire di nuovo il comando: ",
       "GRANT USAGE, CREATE ON SCHEMA ufficio TO pelorin_chiave",
       "ufficio"},
      {"used but not written by the role",
       "ruolo",
       {"CREATE SCHEMA ufficio", "GRANT USAGE ON SCHEMA ufficio TO " + role},
       "Il ruolo \"pelorin_chiave\" non può creare tabelle nello schema \"ufficio\" del search_path (dalle "
       "opzioni del servizio) nel database del servizio \"ruolo\": l'archivio non viene creato.\nDare al "
       "ruolo "
       "il permesso di crearvi tabelle, poi eseguire di nuovo il comando: ",
       "GRANT CREATE ON SCHEMA ufficio TO pelorin_chiave",
       "ufficio"},
      // A database the role does not own: the server's public schema is its owner's.
      {"the server's own search_path",
       "pubblico",
       {},
       "Il ruolo \"pelorin_chiave\" non può creare tabelle nello schema \"public\" del search_path (quello "
       "del "
       "server) nel database del servizio \"pubblico\": l'archivio non viene creato.\nDare al ruolo il "
       "permesso di "
       "crearvi tabelle, poi eseguire di nuovo il comando: ",
       "GRANT CREATE ON SCHEMA public TO pelorin_chiave",
       "public"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    const QString passfile = passwordFile(server, "pgpass", TestServer::rolePassword());
    ASSERT_TRUE(server.changeService({"options=-c search_path=ufficio"}));
    ASSERT_TRUE(addRoleService(server, "ruolo", passfile, {"options=-c search_path=ufficio"}));
    ASSERT_TRUE(addRoleService(server, "pubblico", passfile));
    for (const QString& sql : c.before) ASSERT_TRUE(server.exec(sql));
    const QString tables = "SELECT count(*) FROM pg_tables WHERE schemaname = '" + c.schema + "'";

    const ToolRun refused = runInstallTool({"--servizio", c.service, server.comuniList()});
    EXPECT_EQ(refused.exit, 1);
    EXPECT_EQ(refused.err, c.told + c.mend + "\nNel database non è stato scritto nulla.\n");
    EXPECT_EQ(server.value(tables).toInt(), 0);

    ASSERT_TRUE(server.exec(c.mend));
    const ToolRun made = runInstallTool({"--servizio", c.service, server.comuniList()});
    EXPECT_EQ(made.exit, 0) << made.err.toStdString();
    EXPECT_EQ(server.value(tables).toInt(), int(archiveTableNames().size()) + 1) << made.out.toStdString();
  }
}

// Where the service names no session, the tool's is named by the program and the computer:
// seen in pg_stat_activity while it waits on a desk's write.
TEST(MakeServerArchiveService, TheToolsSessionIsNamedByTheProgramAndTheComputer) {
  TestServer server;
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  ASSERT_TRUE(server.makeArchive());
  ASSERT_TRUE(server.exec("DROP INDEX idx_UIU_reference"));
  QSqlDatabase desk = server.connect();
  QSqlQuery holding(desk);
  ASSERT_TRUE(holding.exec("BEGIN") && holding.exec("LOCK TABLE UIU IN ROW EXCLUSIVE MODE"));
  QProcess tool;
  startInstallTool(tool, {"--servizio", "archivio", server.comuniList()});
  const QString waiting =
      "SELECT application_name FROM pg_stat_activity WHERE datname = current_database() "
      "AND wait_event_type = 'Lock'";
  QString named;
  QElapsedTimer waited;
  waited.start();
  while ((named = server.value(waiting).toString()).isEmpty() && waited.elapsed() < 60000)
    QThread::msleep(20);
  EXPECT_TRUE(holding.exec("ROLLBACK"));
  installToolEnded(tool);
  EXPECT_EQ(named, "PelorinMakeArchive " + QSysInfo::machineHostName());
}

}  // namespace
}  // namespace pelorin::test
