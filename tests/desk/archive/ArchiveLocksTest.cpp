// The locks that keep the jobs of several desks apart on one server archive: each desk here
// is a connection of its own to the test's database, as each desk's program holds one.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

#include "desk/core/archive/ArchiveLocks.h"
#include "desk/core/archive/ServerSettings.h"
#include "support/OtherDesks.h"
#include "support/TestArchive.h"
#include "support/TestServer.h"

using pelorin::ArchiveLocks;
using pelorin::test::aSessionWaitsFor;
using pelorin::test::backendOf;
using pelorin::test::sessionGone;
using pelorin::test::startOtherDesk;
using pelorin::test::TestServer;
using Result = ArchiveLocks::Answer::Result;

namespace {

const QString kRestore = QStringLiteral("Il ripristino dei dati");

bool run(const QSqlDatabase& db, const QString& sql) {
  QSqlQuery q(db);
  const bool done = q.exec(sql);
  EXPECT_TRUE(done) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  return done;
}

// A desk gone as a killed one is: its connection closed, and the server done with it.
void endDesk(TestServer& server, QSqlDatabase db) {
  const int pid = backendOf(db);
  db.close();
  ASSERT_TRUE(sessionGone(server, pid)) << "the server kept the closed session " << pid;
}

std::string text(const ArchiveLocks::Answer& answer) {
  return (answer.cause + " | " + answer.message).toStdString();
}

}  // namespace

// Three desks: shared holds coexist; the archive alone is refused, at once, while another
// desk holds its share, and granted once that desk has ended; while one desk has it alone
// no desk starts; given back, the desk that had it still holds its share.
TEST(ArchiveLocks, TheArchiveAloneOnlyWhileNoOtherDeskRuns) {
  TestServer server;
  ASSERT_TRUE(server.ok());
  QSqlDatabase dbA = server.connect(), dbB = server.connect(), dbC = server.connect();
  ArchiveLocks a(dbA), b(dbB), c(dbC);
  ASSERT_TRUE(a.onServer());
  EXPECT_TRUE(a.holdArchive()) << text(a.holdArchive());
  EXPECT_TRUE(b.holdArchive());
  EXPECT_TRUE(a.holdArchive()) << "held already";
  {
    QElapsedTimer timer;
    timer.start();
    const ArchiveLocks::Alone alone(a, kRestore);
    EXPECT_LT(timer.elapsed(), 2000) << "a try never waits";
    EXPECT_EQ(alone.answer().result, Result::Held);
    EXPECT_EQ(alone.answer().message.toStdString(),
              "Il ripristino dei dati richiede che nessun altro usi l'archivio, ma l'archivio è in uso da un "
              "altro utente.\rChiedere agli altri utenti di chiudere il programma sui loro computer (i nomi "
              "dei computer sono nel file pelorin.log della cartella del programma), poi ripetere "
              "l'operazione.");
    // The log names the computer: the session's name on the server.
    EXPECT_TRUE(alone.answer().cause.contains(
        QStringLiteral("sessioni %1 (%2, local, ShareLock)").arg(backendOf(dbB)).arg(pelorin::sessionName())))
        << text(alone.answer());
  }
  endDesk(server, dbB);
  {
    const ArchiveLocks::Alone alone(a, kRestore);
    ASSERT_TRUE(alone) << text(alone.answer());
    const ArchiveLocks::Answer start = c.holdArchive();
    EXPECT_EQ(start.result, Result::Held);
    EXPECT_EQ(start.message.toStdString(),
              "Un altro utente sta usando l'archivio in modo esclusivo (per esempio per un ripristino dei "
              "dati).\rAttendere che abbia terminato, poi avviare di nuovo il programma.");
    EXPECT_TRUE(start.cause.contains("ExclusiveLock")) << text(start);
    EXPECT_EQ(ArchiveLocks::Alone(c, kRestore).answer().result, Result::Held);
  }
  EXPECT_TRUE(c.holdArchive()) << "given back at the job's end";
  EXPECT_EQ(ArchiveLocks::Alone(c, kRestore).answer().result, Result::Held) << "the first desk still runs";
}

// A desk starting while another has the archive alone for a moment (its start clearing
// what killed work left) waits for it, then holds its share; its session's wait bound is
// left as it was.
TEST(ArchiveLocks, AStartWaitsForAnotherDesksMomentAlone) {
  TestServer server;
  ASSERT_TRUE(server.ok());
  QSqlDatabase dbA = server.connect();
  ArchiveLocks a(dbA);
  ASSERT_TRUE(a.holdArchive());
  auto alone = std::make_unique<ArchiveLocks::Alone>(a, QStringLiteral("La pulizia dei file lasciati"));
  ASSERT_TRUE(*alone) << text(alone->answer());

  struct {
    ArchiveLocks::Answer hold;
    QString lockTimeout;
    QString error;
  } second;
  const auto deskB = startOtherDesk("archive-locks-starting-desk", [&](QSqlDatabase& db, bool opened) {
    if (!opened) {
      second.error = db.lastError().text();
      return;
    }
    ArchiveLocks b(db);
    b.setHoldWait(std::chrono::seconds(30));
    QSqlQuery q(db);
    const QString before =
        q.exec("SELECT current_setting('lock_timeout')") && q.next() ? q.value(0).toString() : QString();
    second.hold = b.holdArchive();
    if (q.exec("SELECT current_setting('lock_timeout')") && q.next())
      second.lockTimeout =
          q.value(0).toString() == before ? QStringLiteral("as before") : q.value(0).toString();
  });
  EXPECT_TRUE(aSessionWaitsFor(server, "advisory", deskB.get())) << "the starting desk never waited";
  alone.reset();
  deskB->wait();
  EXPECT_TRUE(second.error.isEmpty()) << second.error.toStdString();
  EXPECT_TRUE(second.hold) << text(second.hold);
  EXPECT_EQ(second.lockTimeout, "as before");
}

// A reconnect gives the desk a new session, which holds nothing until it takes its share
// again; a desk that only remembered having taken it would let a restore in.
TEST(ArchiveLocks, AReconnectedDeskTakesItsShareAgain) {
  TestServer server;
  ASSERT_TRUE(server.ok());
  QSqlDatabase dbA = server.connect(), dbB = server.connect();
  ArchiveLocks a(dbA), b(dbB);
  ASSERT_TRUE(a.holdArchive());
  endDesk(server, dbA);
  ASSERT_TRUE(dbA.open()) << dbA.lastError().text().toStdString();
  EXPECT_TRUE(ArchiveLocks::Alone(b, kRestore)) << "the old session held it";
  EXPECT_TRUE(a.holdArchive());
  EXPECT_EQ(ArchiveLocks::Alone(b, kRestore).answer().result, Result::Held);
}

// The server gone from under a desk is no other desk holding the archive: the archive's
// own text, never "in uso". (A session merely ended is taken up again by the reconnect: the
// database closed to new sessions keeps it lost.)
TEST(ArchiveLocks, ALostConnectionIsAFailureNotAnotherDesk) {
  TestServer server;
  ASSERT_TRUE(server.ok());
  QSqlDatabase db = server.connect();
  ArchiveLocks locks(db);
  const QVariant backend = backendOf(db);
  ASSERT_TRUE(server.asSuperuser(
      QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS false").arg(server.databaseName())));
  ASSERT_TRUE(
      server.asSuperuser(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend.toLongLong())));
  const ArchiveLocks::Answer answer = locks.holdArchive();
  ASSERT_TRUE(server.asSuperuser(
      QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS true").arg(server.databaseName())));
  EXPECT_EQ(answer.result, Result::Failed) << text(answer);
  EXPECT_FALSE(answer.message.isEmpty());
  EXPECT_FALSE(answer.message.contains("in uso")) << text(answer);
}

// A lock asked when the connection the server ended cannot be made again tells that
// cause, as any archive failure does: never an archive error that names none.
TEST(ArchiveLocks, ALockAskedWhenTheConnectionCannotBeMadeAgainTellsWhy) {
  const struct {
    const char* what;
    std::function<ArchiveLocks::Answer(ArchiveLocks&)> ask;
  } cases[] = {
      {"the archive alone", [](ArchiveLocks& l) { return ArchiveLocks::Alone(l, kRestore).answer(); }},
      {"whether a supply is free", [](ArchiveLocks& l) { return l.supplyFree("H501_202311"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestServer server;
    ASSERT_TRUE(server.ok());
    QSqlDatabase db = server.connect();
    ArchiveLocks locks(db);
    QTemporaryDir noServer;
    ASSERT_TRUE(
        server.asSuperuser(QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(backendOf(db))));
    ASSERT_TRUE(server.changeService({"host=" + noServer.path()}));
    const ArchiveLocks::Answer answer = c.ask(locks);
    EXPECT_EQ(answer.result, Result::Failed) << text(answer);
    EXPECT_TRUE(
        answer.message.startsWith("Errore dell'archivio: impossibile collegarsi con il server dell'archivio"))
        << text(answer);
    EXPECT_FALSE(answer.message.contains("errore dell'archivio dei dati")) << text(answer);
  }
}

// A supply claimed by one desk's import is refused to another, and to the start's question,
// until the claim ends with its transaction or its session; claims of two supplies coexist.
TEST(ArchiveLocks, ASupplyIsClaimedByOneImportAtATime) {
  const struct {
    const char* end;
    std::function<void(TestServer&, QSqlDatabase)> finish;
  } ends[] = {
      {"commit", [](TestServer&, QSqlDatabase db) { run(db, "COMMIT"); }},
      {"rollback", [](TestServer&, QSqlDatabase db) { run(db, "ROLLBACK"); }},
      {"the desk killed", [](TestServer& server, QSqlDatabase db) { endDesk(server, db); }},
  };
  const QString stun = QStringLiteral("H501_000001"), other = QStringLiteral("H501_000002");
  for (const auto& e : ends) {
    SCOPED_TRACE(e.end);
    TestServer server;
    ASSERT_TRUE(server.ok());
    QSqlDatabase dbA = server.connect(), dbB = server.connect(), dbC = server.connect();
    ArchiveLocks a(dbA), b(dbB), c(dbC);
    ASSERT_TRUE(run(dbA, "BEGIN"));
    ASSERT_TRUE(a.claimSupply(stun));
    ASSERT_TRUE(run(dbB, "BEGIN"));
    const ArchiveLocks::Answer refused = b.claimSupply(stun);
    EXPECT_EQ(refused.result, Result::Held);
    EXPECT_EQ(refused.message.toStdString(),
              "La fornitura H501_000001 è in uso da un altro utente, che la sta leggendo in questo momento.\r"
              "Attendere che la lettura sull'altro computer sia terminata: la fornitura comparirà allora "
              "nell'elenco delle forniture; se non vi comparisse, leggerla di nuovo.");
    EXPECT_TRUE(refused.cause.contains(
        QStringLiteral("blocco della fornitura H501_000001 tenuto da un altro utente: sessioni %1")
            .arg(backendOf(dbA))))
        << text(refused);
    EXPECT_TRUE(b.claimSupply(other)) << "another supply";
    EXPECT_EQ(c.supplyFree(stun).result, Result::Held);
    EXPECT_EQ(c.supplyFree(other).result, Result::Held);

    e.finish(server, dbA);
    EXPECT_TRUE(c.supplyFree(stun));
    EXPECT_TRUE(b.claimSupply(stun)) << "in the same transaction, once free";
    EXPECT_EQ(c.supplyFree(stun).result, Result::Held);
    ASSERT_TRUE(run(dbB, "ROLLBACK"));
    EXPECT_TRUE(c.supplyFree(stun));
    // The start's question leaves nothing claimed behind it.
    ASSERT_TRUE(run(dbB, "BEGIN"));
    EXPECT_TRUE(b.claimSupply(stun));
    EXPECT_TRUE(b.claimSupply(other));
    ASSERT_TRUE(run(dbB, "ROLLBACK"));
  }
}

// A claim or a turn asked outside a transaction would end with its own statement: refused
// as a fault, never granted.
TEST(ArchiveLocks, TransactionLocksOutsideATransactionAreRefused) {
  TestServer server;
  ASSERT_TRUE(server.ok());
  ArchiveLocks locks(server.connect());
  for (const ArchiveLocks::Answer& answer :
       {locks.claimSupply("H501_000001"), locks.takeTransmissionsTurn()}) {
    EXPECT_EQ(answer.result, Result::Failed);
    EXPECT_TRUE(answer.cause.contains("fuori da una transazione")) << text(answer);
    EXPECT_TRUE(answer.message.endsWith("chiamare l'assistenza.")) << text(answer);
  }
}

// Two desks creating transmissions: the second waits for the first's commit, then sees its
// rows (the next number is after the first's). While it waited, its wait was visible on the
// server; after the turn its transaction waits for other locks as it did before.
TEST(ArchiveLocks, TheTransmissionsTurnOrdersTwoDesks) {
  TestServer server;
  ASSERT_TRUE(server.ok());
  ASSERT_TRUE(server.exec("CREATE TABLE numeri (n integer)"));
  const QString next =
      QStringLiteral("INSERT INTO numeri SELECT coalesce(max(n), 0) + 1 FROM numeri RETURNING n");
  QSqlDatabase dbA = server.connect();
  ArchiveLocks a(dbA);
  ASSERT_TRUE(run(dbA, "BEGIN"));
  ASSERT_TRUE(a.takeTransmissionsTurn());
  ASSERT_TRUE(run(dbA, next));

  struct {
    ArchiveLocks::Answer turn;
    int number = 0;
    QString lockTimeout;
    QString error;
  } second;
  const auto deskB = startOtherDesk("archive-locks-desk-b", [&](QSqlDatabase& db, bool opened) {
    QSqlQuery q(db);
    if (!opened || !q.exec("BEGIN")) {
      second.error = db.lastError().text();
      return;
    }
    ArchiveLocks b(db);
    const QString before =
        q.exec("SELECT current_setting('lock_timeout')") && q.next() ? q.value(0).toString() : QString();
    second.turn = b.takeTransmissionsTurn();
    if (q.exec("SELECT current_setting('lock_timeout')") && q.next())
      second.lockTimeout =
          q.value(0).toString() == before ? QStringLiteral("as before") : q.value(0).toString();
    if (q.exec(next) && q.next()) second.number = q.value(0).toInt();
    if (!q.exec("COMMIT")) second.error = q.lastError().text();
  });
  EXPECT_TRUE(aSessionWaitsFor(server, "advisory", deskB.get())) << "the second desk never waited";
  ASSERT_TRUE(run(dbA, "COMMIT"));
  deskB->wait();
  EXPECT_TRUE(second.error.isEmpty()) << second.error.toStdString();
  EXPECT_TRUE(second.turn) << text(second.turn);
  EXPECT_EQ(second.number, 2);
  EXPECT_EQ(second.lockTimeout, "as before");
}

// A turn another desk keeps past the bound is given up with the clerk's text; the spoilt
// transaction rolled back, the turn is had once the other's ends.
TEST(ArchiveLocks, TheTransmissionsTurnGivesUpAfterItsBound) {
  TestServer server;
  ASSERT_TRUE(server.ok());
  QSqlDatabase dbA = server.connect(), dbB = server.connect();
  ArchiveLocks a(dbA), b(dbB);
  b.setTurnWait(std::chrono::milliseconds(300));
  ASSERT_TRUE(run(dbA, "BEGIN"));
  ASSERT_TRUE(a.takeTransmissionsTurn());
  ASSERT_TRUE(run(dbB, "BEGIN"));
  QElapsedTimer timer;
  timer.start();
  const ArchiveLocks::Answer refused = b.takeTransmissionsTurn();
  EXPECT_GE(timer.elapsed(), 300);
  EXPECT_LT(timer.elapsed(), 5000);
  EXPECT_EQ(refused.result, Result::Held);
  EXPECT_EQ(refused.message.toStdString(),
            "Le trasmissioni sono in uso da un altro utente, che sta creando una trasmissione.\r"
            "Attendere qualche istante, poi creare di nuovo la trasmissione.");
  EXPECT_TRUE(refused.cause.contains("non ottenuto entro 300 ms")) << text(refused);
  ASSERT_TRUE(run(dbB, "ROLLBACK"));
  ASSERT_TRUE(run(dbA, "COMMIT"));
  ASSERT_TRUE(run(dbB, "BEGIN"));
  EXPECT_TRUE(b.takeTransmissionsTurn());
  ASSERT_TRUE(run(dbB, "COMMIT"));
}

// On the archive file one desk holds the program folder: every lock is granted at once,
// with or without a transaction.
TEST(ArchiveLocks, OnTheArchiveFileEverythingIsGranted) {
  pelorin::test::TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  ArchiveLocks first(t.db()), second(t.db());
  EXPECT_FALSE(first.onServer());
  const ArchiveLocks::Alone alone(first, kRestore);
  EXPECT_TRUE(alone);
  EXPECT_TRUE(ArchiveLocks::Alone(second, kRestore));
  for (ArchiveLocks* locks : {&first, &second}) {
    EXPECT_TRUE(locks->holdArchive());
    EXPECT_TRUE(locks->claimSupply("H501_000001"));
    EXPECT_TRUE(locks->supplyFree("H501_000001"));
    EXPECT_TRUE(locks->takeTransmissionsTurn());
  }
}
