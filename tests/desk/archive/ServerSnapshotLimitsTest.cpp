// The replace of the server's rows by an archive file's (a restore onto the server) under
// the limits a server sets: the office's time limit on each statement, which the rows'
// pieces pass, and which is named, with its step, when it is shorter than one piece; and a
// server that stops reading for longer than the network's bound on data not acknowledged,
// which the pieces ride out.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <signal.h>

#include <chrono>
#include <thread>

#include "desk/core/archive/SchemaScript.h"
#include "desk/core/archive/ServerCauses.h"
#include "desk/core/archive/ServerSettings.h"
#include "desk/core/archive/whole/ServerSnapshot.h"
#include "support/SilentNetwork.h"
#include "support/TestServer.h"

using pelorin::test::TestServer;

namespace {

// The archive file `path`, made from the structure, with `units` rows in UIU whose address
// takes `addressBytes` (random: no piece is smaller for it).
bool makeFile(const QString& path, int units, int addressBytes) {
  if (!pelorin::createArchiveFile(path).ok) return false;
  const QString name = "limits-" + path;
  bool made = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
    db.setDatabaseName(path);
    QSqlQuery q(db);
    made =
        db.open() &&
        q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO UIU (ID_UIU, PROTOCOLLO, INDIRIZZO) "
                              "SELECT i, printf('P%08d', i), hex(randomblob(%2)) FROM n")
                   .arg(units)
                   .arg(addressBytes / 2));
    EXPECT_TRUE(made) << q.lastError().text().toStdString();
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return made;
}

int count(const QSqlDatabase& db, const char* table) {
  QSqlQuery q(db);
  return q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))) && q.next()
             ? q.value(0).toInt()
             : -1;
}

}  // namespace

// A millisecond of the server's work on each unit's row: 1,500 of them in one statement take
// longer than the office's limit of a second, a piece of them far less. A limit shorter than
// one piece stops the restore, which names it and the step that lifts it (a repeat would meet
// it again), the server's rows as they were.
TEST(ServerRowsUnderLimits, TheTimeLimitOnAStatementIsPassedOrNamedWhenShorterThanAPiece) {
  const struct {
    const char* limit;
    bool replaced;
  } cases[] = {{"1s", true}, {"50ms", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    TestServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    ASSERT_TRUE(server.makeArchive());
    ASSERT_TRUE(server.exec("INSERT INTO UIU (PROTOCOLLO) VALUES ('sul server')"));
    ASSERT_TRUE(
        server.exec("CREATE FUNCTION slow() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM "
                    "pg_sleep(0.001); RETURN NEW; END $$"));
    ASSERT_TRUE(server.exec("CREATE TRIGGER slow BEFORE INSERT ON UIU FOR EACH ROW EXECUTE FUNCTION slow()"));
    ASSERT_TRUE(server.exec(QStringLiteral("ALTER DATABASE \"%1\" SET statement_timeout = '%2'")
                                .arg(server.databaseName(), QLatin1String(c.limit))));
    const QString file = QDir(server.folder()).filePath("salvato.db");
    ASSERT_TRUE(makeFile(file, 1500, 100));

    QSqlDatabase db = server.connect();  // a session with the database's limit
    const pelorin::RowTransfer replaced = pelorin::replaceServerRows(db, file);
    if (c.replaced) {
      EXPECT_TRUE(replaced) << replaced.logged.toStdString();
      EXPECT_EQ(count(server.connect(), "UIU"), 1500);
      continue;
    }
    EXPECT_EQ(replaced.write, pelorin::ArchiveWrite::NotDone);
    EXPECT_TRUE(replaced.atServer);
    EXPECT_TRUE(
        replaced.cause.contains("ha interrotto l'operazione, che ha superato il limite di tempo fissato sul "
                                "server per ogni istruzione "
                                "(statement_timeout)"))
        << replaced.cause.toStdString();
    EXPECT_EQ(
        replaced.advice,
        "Chiedere a chi gestisce il server di aumentare o togliere questo limite per l'utente con cui il "
        "programma si collega.");
    EXPECT_TRUE(replaced.logged.contains("[" + pelorin::serverTimeLimitCode() + "]"))
        << replaced.logged.toStdString();
    EXPECT_EQ(count(server.connect(), "UIU"), 1);
  }
}

// The server's process held still for 3 s, three times the bound the service sets on data
// sent and not acknowledged, while a table of 8 MB goes in: the piece sent meanwhile lies
// whole in what the network holds, and the restore waits for its answer and goes on. A text
// longer than a piece among the rows comes through whole.
TEST(ServerRowsUnderLimits, AServerHeldStillMidWayIsWaitedForNotCut) {
  TestServer server;
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  ASSERT_TRUE(server.makeArchive());
  const auto net = pelorin::test::addServiceThroughSilentNetwork(server, "rete");
  ASSERT_TRUE(net);
  const QString file = QDir(server.folder()).filePath("salvato.db");
  ASSERT_TRUE(makeFile(file, 2000, 4000));
  // A text too long for a piece goes in parts too, whole.
  const QString longText = QString::fromUtf8("Perù\t\\N «1° piano»\n").repeated(5000);
  {
    QSqlDatabase f = QSqlDatabase::addDatabase("QSQLITE", "long-text");
    f.setDatabaseName(file);
    QSqlQuery q(f);
    ASSERT_TRUE(f.open() && q.prepare("UPDATE UIU SET TOPONIMO = ? WHERE ID_UIU = 7"));
    q.addBindValue(longText);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    f.close();
  }
  QSqlDatabase::removeDatabase("long-text");
  {
    QSqlDatabase db = pelorin::addServiceConnection("rete", "held-still");
    const QSqlError refused = pelorin::openServerConnection(db);
    ASSERT_FALSE(refused.isValid()) << refused.text().toStdString();
    QSqlQuery pid(db);
    ASSERT_TRUE(pid.exec("SELECT pg_backend_pid()") && pid.next());
    const pid_t backend = pid_t(pid.value(0).toLongLong());
    pid.finish();

    bool unitsBegun = false;
    std::thread waking;
    const pelorin::RowTransferWatch watch{
        [&](qint64, qint64) {
          if (!unitsBegun || waking.joinable()) return;
          ASSERT_EQ(::kill(backend, SIGSTOP), 0);
          waking = std::thread([backend] {
            std::this_thread::sleep_for(std::chrono::seconds(3));
            ::kill(backend, SIGCONT);
          });
        },
        [&](const QString& table) { unitsBegun = unitsBegun || table == "ORVEL"; }};
    QElapsedTimer took;
    took.start();
    const pelorin::RowTransfer replaced = pelorin::replaceServerRows(db, file, watch);
    const qint64 elapsed = took.elapsed();
    ASSERT_TRUE(waking.joinable()) << "never held";
    waking.join();
    EXPECT_TRUE(replaced) << replaced.logged.toStdString();
    EXPECT_GE(elapsed, 3000);
    db.close();
  }
  QSqlDatabase::removeDatabase("held-still");
  EXPECT_EQ(count(server.connect(), "UIU"), 2000);
  EXPECT_EQ(server.value("SELECT TOPONIMO FROM UIU WHERE ID_UIU = 7").toString(), longText);
}
