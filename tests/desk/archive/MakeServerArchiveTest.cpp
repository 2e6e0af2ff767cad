// The installation's archive maker on a server: PelorinMakeArchive --servizio, run as the
// office's administrator runs it, against a database of the test server.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>

#include "desk/core/archive/Archive.h"
#include "desk/core/archive/SchemaScript.h"
#include "support/CommitCutProxy.h"
#include "support/CrashAtCommit.h"
#include "support/InstallTool.h"
#include "support/SilentNetwork.h"
#include "support/TestServer.h"

using pelorin::test::installToolEnded;
using pelorin::test::runInstallTool;
using pelorin::test::startInstallTool;
using pelorin::test::TestServer;
using pelorin::test::ToolRun;

namespace {

std::string tablesOf(TestServer& server) {
  QSqlQuery q(server.db());
  EXPECT_TRUE(
      q.exec("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
             "ORDER BY table_name"));
  QStringList tables;
  while (q.next()) tables << q.value(0).toString();
  return tables.join(", ").toStdString();
}

// The archive's tables and the server's own beside them.
std::string archiveTables() {
  QStringList tables{pelorin::restoreMarkTableName().toLower()};
  for (const QString& t : pelorin::archiveTableNames()) tables << t.toLower();
  tables.sort();
  return tables.join(", ").toStdString();
}

}  // namespace

TEST(MakeServerArchive, AnEmptyDatabaseGetsTheArchiveAndItsRegisterAndASecondRunTouchesNothing) {
  TestServer server;
  ASSERT_TRUE(server.ok());
  const ToolRun first = runInstallTool({"--servizio", "archivio", server.comuniList()});
  EXPECT_EQ(first.exit, 0) << first.err.toStdString();
  EXPECT_EQ(first.out, "Archivio creato sul servizio \"archivio\" (4 comuni)\n");
  EXPECT_EQ(tablesOf(server), archiveTables());
  EXPECT_EQ(server.value("SELECT string_agg(CODICE || NOME || PROV || CAP, ',' ORDER BY ID) FROM COMUNI")
                .toString(),
            "H501RomaRM00118,F205MilanoMI20121,A944BolognaBO40121,L219TorinoTO10121");
  // The server's structure, not the file's: a key given by the server, a date checked.
  EXPECT_EQ(server
                .value("SELECT is_identity FROM information_schema.columns WHERE table_name = 'orvel' "
                       "AND column_name = 'id_orvel'")
                .toString(),
            "YES");
  EXPECT_FALSE(QSqlQuery(server.db()).exec("INSERT INTO ORVEL (DATA_INVIO) VALUES ('2024/01/01')"));

  ASSERT_TRUE(server.exec("DELETE FROM COMUNI WHERE CODICE = 'L219'"));
  const ToolRun second = runInstallTool({"--servizio", "archivio", server.comuniList()});
  EXPECT_EQ(second.exit, 0) << second.err.toStdString();
  EXPECT_EQ(second.err,
            "Il database del servizio \"archivio\" contiene già l'archivio: non viene toccato.\n");
  EXPECT_EQ(server.count("COMUNI"), 3);
}

// An archive made by an earlier version, without the count index, with the reference
// index on fewer columns, or without the restore mark's table: a run of the tool makes
// what it lacks as this version does and leaves the rows as they were.
TEST(MakeServerArchive, AnArchiveOfAnEarlierVersionGetsTheIndexesAndTheTableItLacksAndKeepsItsRows) {
  const QString indexes = QStringLiteral(
      "SELECT string_agg(pg_get_indexdef(x.indexrelid), E'\\n' ORDER BY i.relname) FROM pg_index x "
      "JOIN pg_class i ON i.oid = x.indexrelid JOIN pg_namespace n ON n.oid = i.relnamespace "
      "WHERE n.nspname = current_schema()");
  const QStringList olderIndexes{"DROP INDEX idx_count_UIU", "DROP INDEX idx_UIU_reference",
                                 "CREATE INDEX idx_UIU_reference ON UIU (FOGLIO, NUMERO, SUBALTERNO)"};
  const struct {
    const char* what;
    QStringList older;
    QString added;
  } cases[] = {
      {"older indexes", olderIndexes, "Sono stati aggiunti gli indici idx_uiu_reference, idx_count_uiu"},
      {"one index", {"DROP INDEX idx_count_UIU"}, "È stato aggiunto l'indice idx_count_uiu"},
      {"no restore mark's table", {"DROP TABLE RIPRISTINO"}, "È stata aggiunta la tabella ripristino"},
      {"both", olderIndexes + QStringList{"DROP TABLE RIPRISTINO"},
       "Sono stati aggiunti la tabella ripristino e gli indici idx_uiu_reference, idx_count_uiu"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestServer server;
    ASSERT_TRUE(server.ok());
    ASSERT_EQ(runInstallTool({"--servizio", "archivio", server.comuniList()}).exit, 0);
    const QString made = server.value(indexes).toString();
    for (const QString& sql :
         c.older + QStringList{"INSERT INTO UIU (ID_PACCHETTO, FOGLIO, NUMERO) VALUES (1, '0012', '00345')"})
      ASSERT_TRUE(server.exec(sql)) << sql.toStdString();

    const ToolRun run = runInstallTool({"--servizio", "archivio", server.comuniList()});
    EXPECT_EQ(run.exit, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Il database del servizio \"archivio\" contiene già l'archivio. " + c.added +
                           "; i dati non sono stati toccati.\n");
    EXPECT_EQ(server.value(indexes).toString(), made);
    EXPECT_EQ(tablesOf(server), archiveTables());
    EXPECT_EQ(server.value("SELECT FOGLIO || NUMERO FROM UIU").toString(), "001200345");
    EXPECT_EQ(server.count("COMUNI"), 4);
  }
}

// Whatever the database holds besides nothing or the whole archive, it is left as it was
// and the administrator is told what was found.
TEST(MakeServerArchive, ADatabaseHoldingOtherTablesOrPartOfOursIsRefusedAndLeftAsItWas) {
  struct Case {
    const char* what;
    QStringList statements;
    QStringList told;
  };
  const Case cases[] = {
      {"another program's table",
       {"CREATE TABLE clienti (x int)"},
       {"non è vuoto", "Tabelle estranee all'archivio: clienti", "database nuovo e vuoto"}},
      {"part of the archive",
       {"CREATE TABLE comuni (x int)", "CREATE TABLE orvel (x int)"},
       {"Tabelle dell'archivio presenti: comuni, orvel; mancanti: dm, esitofab, esitouiu, pacchetti, sc, "
        "sog, ter, "
        "tit, trasm, trasm_detail, uiu"}},
      {"a view", {"CREATE VIEW vista AS SELECT 1 AS x"}, {"Tabelle estranee all'archivio: vista"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestServer server;
    ASSERT_TRUE(server.ok());
    for (const QString& sql : c.statements) ASSERT_TRUE(server.exec(sql));
    const std::string before = tablesOf(server);
    const ToolRun run = runInstallTool({"--servizio", "archivio", server.comuniList()});
    EXPECT_EQ(run.exit, 1);
    for (const QString& told : c.told) EXPECT_TRUE(run.err.contains(told)) << run.err.toStdString();
    EXPECT_EQ(tablesOf(server), before);
  }
}

// The tables and the register are one transaction: a list that fails half way leaves the
// database empty, so the next run starts afresh.
TEST(MakeServerArchive, AListThatFailsHalfWayLeavesTheDatabaseEmpty) {
  TestServer server;
  ASSERT_TRUE(server.ok());
  const QString list = server.folder() + "/rotto.csv";
  QFile f(list);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("belfiore;nome;sigla;cap\nH501;Roma;RM;00118\nF205;Milano\n");
  f.close();
  const ToolRun run = runInstallTool({"--servizio", "archivio", list});
  EXPECT_EQ(run.exit, 1);
  EXPECT_TRUE(run.err.contains("Riga 3 dell'elenco dei comuni non valida")) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("Nel database non è stato scritto nulla.")) << run.err.toStdString();
  EXPECT_EQ(tablesOf(server), "");
}

// The network cuts the tool's connection exactly at its COMMIT: the server is asked, and
// the tool tells what the server holds, as on any other run.
TEST(MakeServerArchive, ACommitWithoutAnAnswerIsToldAsTheServerHasIt) {
  using Cut = pelorin::test::CommitCutProxy::Cut;
  const struct {
    const char* what;
    Cut cut;
    int exit;
    QStringList told;  // in the tool's output and errors
    bool made;
  } cases[] = {
      {"the COMMIT never reached the server",
       Cut::BeforeCommit,
       1,
       {"il server ha annullato la creazione", "Nel database non è stato scritto nulla."},
       false},
      {"the server's answer was lost",
       Cut::AnswerLost,
       0,
       {"Archivio creato sul servizio \"tagliato\" (4 comuni)"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestServer server;
    ASSERT_TRUE(server.ok());
    const auto proxy = pelorin::test::addServiceThroughCommitCut(server, "tagliato");
    ASSERT_TRUE(proxy);
    proxy->cutAtCommit(c.cut);
    const ToolRun run = runInstallTool({"--servizio", "tagliato", server.comuniList()});
    EXPECT_EQ(proxy->cuts(), 1);
    EXPECT_EQ(run.exit, c.exit) << run.err.toStdString();
    for (const QString& told : c.told)
      EXPECT_TRUE((run.out + run.err).contains(told)) << (run.out + run.err).toStdString();
    EXPECT_EQ(tablesOf(server), c.made ? archiveTables() : "");
  }
}

// The server crashes at the tool's COMMIT and another program writes as soon as it is back.
// Held back, nothing was made and the transaction's number is the other's: the tool says that
// it is not certain and how to find out, and run again it makes the archive. Committed, the
// catalogue's row of the archive's table, written by the transaction, proves it: made.
TEST(MakeServerArchive, ACommitCutByAServerCrashIsToldMadeOnlyOnProof) {
  using Commit = pelorin::test::CrashAtCommit::Commit;
  const QString made = "Archivio creato sul servizio \"crollo\" (4 comuni)";
  const struct {
    const char* what;
    Commit commit;
    int exit;
    QString told;  // in the tool's output and errors
  } cases[] = {
      {"the COMMIT held back", Commit::HeldBack, 1,
       "Non è certo che l'archivio sia stato creato sul servizio \"crollo\": il server si è riavviato prima "
       "di rispondere, e dopo il riavvio non è più possibile saperlo.\nEseguire di nuovo lo stesso comando: "
       "se l'archivio è stato creato, lo dirà."},
      {"the server committed", Commit::Done, 0, made},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestServer server;
    ASSERT_TRUE(server.ok());
    pelorin::test::CrashAtCommit crash;
    ASSERT_TRUE(crash.makeEmptyDatabase(server)) << crash.error().toStdString();
    ASSERT_TRUE(server.addService("crollo", {"dbname=" + server.databaseName(), "host=" + crash.folder(),
                                             QStringLiteral("port=%1").arg(crash.port())}));
    crash.arm(c.commit);
    const ToolRun run = runInstallTool({"--servizio", "crollo", server.comuniList()});
    ASSERT_TRUE(crash.finish()) << crash.error().toStdString();
    EXPECT_EQ(run.exit, c.exit) << (run.out + run.err).toStdString();
    EXPECT_TRUE((run.out + run.err).contains(c.told)) << (run.out + run.err).toStdString();
    const auto comuni = [&crash] {
      return crash.value("SELECT count(*) FROM pg_class WHERE relname = 'comuni'").toInt() == 1
                 ? crash.value("SELECT count(*) FROM COMUNI").toInt()
                 : -1;
    };
    EXPECT_EQ(comuni(), c.exit == 0 ? 4 : -1);
    if (c.exit == 0) continue;
    const ToolRun again = runInstallTool({"--servizio", "crollo", server.comuniList()});
    EXPECT_EQ(again.exit, 0) << (again.out + again.err).toStdString();
    EXPECT_TRUE(again.out.contains(made)) << again.out.toStdString();
    EXPECT_EQ(comuni(), 4);
  }
}

// What the server refuses is told by its cause, with the one step that cause needs, and the
// server's own words below on their line (every run of this file is also checked for Qt's
// words and the server's unlabelled, in installToolEnded()).
TEST(MakeServerArchive, TheServersRefusalIsToldByItsCauseWithItsStepAndTheServersWords) {
  const QString olderIndexes = "DROP INDEX idx_UIU_reference";
  struct Case {
    const char* what;
    bool archiveThere;  // an archive of an earlier version, without the reference index
    bool deskWriting;   // another session holds UIU as a desk's write does
    QString service;
    QStringList told;
  };
  const QString refused =
      "il server dell'archivio non permette questa operazione al ruolo con cui il comando si collega.\n";
  const Case cases[] = {
      {"an earlier archive, a role that does not own it",
       true,
       false,
       "ospite",
       {"Il database del servizio \"ospite\" contiene già l'archivio, ma non è stato possibile "
        "aggiornarlo: " +
            refused +
            "Eseguire di nuovo il comando con un ruolo proprietario delle tabelle dell'archivio.\nI dati "
            "dell'archivio non sono stati toccati.\nDettaglio: ",
        "(codice 42501)\n"}},
      {"an earlier archive, a desk writing",
       true,
       true,
       "archivio",
       {"Il database del servizio \"archivio\" contiene già l'archivio, ma non è stato possibile "
        "aggiornarlo: "
        "l'archivio dei dati è in uso da un altro utente.\nEseguire di nuovo il comando quando le postazioni "
        "non scrivono nell'archivio.\nI dati dell'archivio non sono stati toccati.\nDettaglio: ",
        "(codice 55P03)\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestServer server;
    ASSERT_TRUE(server.ok());
    ASSERT_TRUE(server.addService(
        "ospite", {"user=" + TestServer::passwordRole(), "password=" + TestServer::rolePassword(),
                   "dbname=" + server.databaseName()}));
    if (c.archiveThere) {
      ASSERT_TRUE(server.makeArchive());
      ASSERT_TRUE(server.exec(olderIndexes));
    }
    QSqlDatabase desk = server.connect();
    QSqlQuery holding(desk);
    if (c.deskWriting) {
      ASSERT_TRUE(holding.exec("BEGIN") && holding.exec("LOCK TABLE UIU IN ROW EXCLUSIVE MODE"));
    }
    const std::string before = tablesOf(server);

    const ToolRun run = runInstallTool({"--servizio", c.service, server.comuniList()});
    EXPECT_EQ(run.exit, 1);
    for (const QString& told : c.told) EXPECT_TRUE(run.err.contains(told)) << run.err.toStdString();
    EXPECT_EQ(run.out, "");
    if (c.deskWriting) {
      EXPECT_TRUE(holding.exec("ROLLBACK"));
    }
    EXPECT_EQ(tablesOf(server), before);
    if (c.archiveThere) {
      EXPECT_EQ(server.value("SELECT count(*) FROM pg_indexes WHERE indexname = 'idx_uiu_reference'").toInt(),
                0);
    }
  }
}

// The network goes silent while the tool waits on the server (its new index held back by a
// desk's write): the tool is told within the connection's bounds, as a server that does not
// answer, and nothing is changed.
TEST(MakeServerArchive, ANetworkThatGoesSilentMidRunIsToldInWords) {
  TestServer server;
  ASSERT_TRUE(server.ok());
  ASSERT_TRUE(server.makeArchive());
  ASSERT_TRUE(server.exec("DROP INDEX idx_UIU_reference"));
  const auto net = pelorin::test::addServiceThroughSilentNetwork(server, "rete");
  ASSERT_TRUE(net);
  QSqlDatabase desk = server.connect();
  QSqlQuery holding(desk);
  ASSERT_TRUE(holding.exec("BEGIN") && holding.exec("LOCK TABLE UIU IN ROW EXCLUSIVE MODE"));

  QProcess tool;
  startInstallTool(tool, {"--servizio", "rete", server.comuniList()});
  // Silenced once the tool's statement waits on the server.
  QElapsedTimer waited;
  waited.start();
  while (server.value("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                      "AND wait_event_type = 'Lock'")
                 .toInt() == 0 &&
         waited.elapsed() < 60000)
    QThread::msleep(20);
  ASSERT_TRUE(net->silence()) << net->error().toStdString();
  const ToolRun run = installToolEnded(tool);
  ASSERT_TRUE(net->restore());
  EXPECT_TRUE(holding.exec("ROLLBACK"));

  EXPECT_EQ(run.exit, 1);
  EXPECT_TRUE(
      run.err.startsWith("Il database del servizio \"rete\" contiene già l'archivio, ma non è stato "
                         "possibile aggiornarlo: il server dell'archivio non risponde.\nControllare la "
                         "rete e che il server sia in funzione, poi eseguire di nuovo il comando.\nI "
                         "dati dell'archivio non sono stati toccati.\n"))
      << run.err.toStdString();
  EXPECT_EQ(server.value("SELECT count(*) FROM pg_indexes WHERE indexname = 'idx_uiu_reference'").toInt(), 0);
}
