// The archive layer on both archives: a write the archive refuses; and on the server,
// the session the server ends between two actions (connected again once, the archive's
// hold taken again or refused in the layer's own words) or inside a
// transaction (its work gone, never connected again there), a COMMIT whose answer never
// came (found out from the server), and the repair that has nothing to do.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>
#include <thread>

#include "desk/core/archive/ArchiveConnection.h"
#include "desk/core/archive/ArchiveDialect.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveLocks.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/ServerCommitCheck.h"
#include "desk/core/archive/ServerService.h"
#include "desk/core/archive/ServerSettings.h"
#include "desk/core/archive/whole/ArchiveOffline.h"
#include "desk/core/archive/whole/ArchiveRepair.h"
#include "support/CommitCutProxy.h"
#include "support/OwnServer.h"
#include "support/TestArchive.h"

namespace pelorin::test {
namespace {

const QString kConstraint = QStringLiteral("dati non ammessi dall'archivio (valore doppio o mancante)");

// A statement of the layer with positional values; its error in `error`.
bool run(const QSqlDatabase& db, const QString& sql, const QVariantList& values, QSqlError* error) {
  ArchiveQuery q(db);
  bool done = q.prepare(sql);
  for (const QVariant& v : values) q.addBindValue(v);
  done = done && q.exec();
  *error = q.lastError();
  return done;
}

class ArchiveLayer : public ::testing::TestWithParam<ArchiveKind> {
 protected:
  TestArchive t{GetParam()};
};

// A check and a key given twice: refused, not done, nothing left, told with the file's
// cause on both archives, alone or inside a transaction.
TEST_P(ArchiveLayer, AWriteTheArchiveRefusesIsNotDoneWithTheSameCause) {
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  ASSERT_TRUE(t.exec("INSERT INTO COMUNI (ID, CODICE) VALUES (900, 'Z900')"));
  const int comuni = t.count("COMUNI");
  const struct {
    const char* what;
    QString sql;
    QVariantList values;
  } cases[] = {
      {"a date the check refuses",
       "INSERT INTO PACCHETTI (STUN, DOC_DATA_ESTRAZIONE) VALUES (?, ?)",
       {"H501_202401", "2024/01/31"}},
      {"a key given twice", "INSERT INTO COMUNI (ID, CODICE) VALUES (?, ?)", {900, "Z901"}},
  };
  for (const auto& c : cases) {
    for (const bool alone : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (alone ? ", alone" : ", in a transaction"));
      QSqlError error;
      {
        ArchiveTransaction transaction(t.db());
        if (!alone) {
          ASSERT_TRUE(transaction.begin()) << transaction.error().text().toStdString();
          ASSERT_TRUE(run(t.db(), "INSERT INTO COMUNI (CODICE) VALUES (?)", {"Z902"}, &error));
        }
        EXPECT_FALSE(run(t.db(), c.sql, c.values, &error));
        // Left without its commit, as a flow leaves it when a statement fails.
      }
      EXPECT_EQ(archiveWriteOf(error), ArchiveWrite::NotDone);
      EXPECT_EQ(archiveFailureCause(error), kConstraint) << error.text().toStdString();
      EXPECT_FALSE(writtenForTheClerk(error));
      EXPECT_EQ(t.count("PACCHETTI"), 0);
      EXPECT_EQ(t.count("COMUNI"), comuni);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Archives, ArchiveLayer, archiveKinds(), archiveKindName);

// The archive on the server, and the sessions the layer made again, held the archive on and
// took into use, as the archive's log tells them.
struct OnServer {
  TestArchive t{ArchiveKind::Server};
  QTemporaryDir logs;
  int forgotten = 0;

  OnServer() {
    EXPECT_TRUE(t.ok()) << t.error().toStdString();
    setArchiveLogFile(logs.filePath("pelorin.log"));
  }
  ~OnServer() { setArchiveLogFile({}); }
  int reconnects() const { return madeAgain() - forgotten; }
  void forgetReconnects() { forgotten = madeAgain(); }
  int madeAgain() const {
    QFile log(logs.filePath("pelorin.log"));
    if (!log.open(QIODevice::ReadOnly)) return 0;
    return int(QString::fromUtf8(log.readAll()).count("Collegamento con il server dell'archivio ripreso ("));
  }
  qint64 session() { return t.value("SELECT pg_backend_pid()").toLongLong(); }
  // The server ends the archive's session, as a restart of the server does; done once the
  // session is gone.
  bool endSession() {
    return t.server()->asSuperuser(QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(session()));
  }
  bool insert(const QString& code, QSqlError* error) {
    return run(t.db(), "INSERT INTO COMUNI (CODICE) VALUES (?)", {code}, error);
  }
  // Through the layer, which connects again where the session is gone.
  int comuni() {
    ArchiveQuery q(t.db());
    if (q.exec("SELECT count(*) FROM COMUNI") && q.next()) return q.value(0).toInt();
    ADD_FAILURE() << q.lastError().text().toStdString();
    return -1;
  }
};

// The next action after the session ended between two actions connects again once and
// runs, whatever it is; the one after it finds the connection there.
TEST(ArchiveServer, TheSessionEndedBetweenTwoActionsIsConnectedAgainOnceAndTheActionRuns) {
  const struct {
    const char* what;
    std::function<bool(OnServer&, QSqlError*)> action;
  } cases[] = {
      {"a statement without values",
       [](OnServer& s, QSqlError* error) {
         ArchiveQuery q(s.t.db());
         const bool done = q.exec("SELECT count(*) FROM COMUNI") && q.next() && q.value(0).toInt() == 4;
         *error = q.lastError();
         return done;
       }},
      {"a statement with values", [](OnServer& s, QSqlError* error) { return s.insert("Z901", error); }},
      {"a transaction",
       [](OnServer& s, QSqlError* error) {
         ArchiveTransaction transaction(s.t.db());
         const bool done =
             transaction.begin() && s.insert("Z902", error) && transaction.commit() == ArchiveWrite::Done;
         if (transaction.error().isValid()) *error = transaction.error();
         return done;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OnServer s;
    const qint64 before = s.session();
    ASSERT_TRUE(s.endSession());
    QSqlError error;
    EXPECT_TRUE(c.action(s, &error)) << error.text().toStdString();
    EXPECT_EQ(s.reconnects(), 1);
    EXPECT_NE(s.session(), before);
    EXPECT_TRUE(c.action(s, &error)) << error.text().toStdString();
    EXPECT_EQ(s.reconnects(), 1);
    EXPECT_TRUE(s.t.messages.empty());
  }
}

// A write that meets a row another session holds waits a few seconds at most, then is
// refused as a row in use (55P03), whatever it is, and nothing of it stays; the same on the
// connection made again after the server ended the session.
TEST(ArchiveServer, AWriteMeetingARowAnotherSessionHoldsIsRefusedWithinTheBoundAlsoAfterAReconnect) {
  OnServer s;
  QSqlQuery holder(s.t.secondConnection());
  ASSERT_TRUE(holder.exec("BEGIN") &&
              holder.exec("SELECT CODICE FROM COMUNI WHERE CODICE = 'H501' FOR UPDATE"))
      << holder.lastError().text().toStdString();
  const auto writeTheHeldRow = [&s](bool inTransaction) {
    ArchiveTransaction transaction(s.t.db());
    QSqlError error;
    // In the transaction a row written before it goes with it.
    if (inTransaction) {
      EXPECT_TRUE(transaction.begin());
      EXPECT_TRUE(run(s.t.db(), "INSERT INTO COMUNI (CODICE) VALUES ('Z903')", {}, &error));
    }
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(run(s.t.db(), "UPDATE COMUNI SET CODICE = CODICE WHERE CODICE = 'H501'", {}, &error));
    EXPECT_EQ(error.nativeErrorCode(), "55P03") << error.text().toStdString();
    EXPECT_TRUE(rowHeldByAnother(error));
    EXPECT_GE(waited.elapsed(), kRowLockWait.count() - 100);
    EXPECT_LT(waited.elapsed(), kRowLockWait.count() + 3000);
    if (inTransaction) transaction.rollback();
  };
  for (const bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "in a transaction" : "a statement alone");
    writeTheHeldRow(inTransaction);
    ASSERT_TRUE(s.endSession());
    writeTheHeldRow(inTransaction);
  }
  EXPECT_GE(s.reconnects(), 2);
  ASSERT_TRUE(holder.exec("ROLLBACK"));
  EXPECT_EQ(s.t.value("SELECT count(*) FROM COMUNI WHERE CODICE = 'Z903'").toInt(), 0);
}

// Inside a transaction the ended session takes the work with it: no statement of it
// connects again, its commit is not done, nothing of it stays; the next action outside
// connects again. Whether a statement came between the end and the commit or not.
TEST(ArchiveServer, TheSessionEndedInsideATransactionTakesItsWorkAndIsNotConnectedAgainThere) {
  for (const bool statementBetween : {true, false}) {
    SCOPED_TRACE(statementBetween ? "a statement before the commit" : "the commit at once");
    OnServer s;
    QSqlError error;
    {
      ArchiveTransaction transaction(s.t.db());
      ASSERT_TRUE(transaction.begin());
      ASSERT_TRUE(s.insert("Z901", &error)) << error.text().toStdString();
      ASSERT_TRUE(s.endSession());
      if (statementBetween) {
        EXPECT_FALSE(s.insert("Z902", &error));
      }
      EXPECT_EQ(transaction.commit(), ArchiveWrite::NotDone);
      EXPECT_EQ(s.reconnects(), 0);
      // The server's own notice, told in words, whichever way it reached the desk: the
      // statement's answer, or the last words read before the commit.
      const QSqlError told = statementBetween ? error : transaction.error();
      EXPECT_EQ(told.nativeErrorCode(), "57P01") << told.text().toStdString();
      EXPECT_TRUE(
          archiveFailureCause(told).contains("ha chiuso il collegamento (è stato arrestato o riavviato"))
          << told.text().toStdString();
    }
    EXPECT_EQ(s.comuni(), 4);
    EXPECT_EQ(s.reconnects(), 1);
  }
}

// The session made again takes the archive's hold again before anything runs on it: while
// another desk has the archive alone (a restore), the session is not used and the action
// is refused in the layer's own words, writing nothing; once the other desk is done, the next
// action connects again and runs.
TEST(ArchiveServer, ASessionMadeAgainWhileAnotherDeskHasTheArchiveAloneIsRefusedInTheLayersWords) {
  OnServer s;
  ASSERT_TRUE(s.endSession());
  ArchiveLocks other(s.t.server()->connect());
  QSqlError error;
  {
    const ArchiveLocks::Alone alone(other, QStringLiteral("Il ripristino dei dati"));
    ASSERT_TRUE(alone) << alone.answer().cause.toStdString();
    EXPECT_FALSE(s.insert("Z901", &error));
  }
  EXPECT_TRUE(isLayerRefusal(error)) << error.text().toStdString();
  EXPECT_EQ(archiveWriteOf(error), ArchiveWrite::NotDone);
  EXPECT_EQ(
      archiveFailureMessage(error).toStdString(),
      "Errore dell'archivio: un altro utente sta usando l'archivio dei dati in modo esclusivo (per esempio "
      "per un ripristino dei dati).\rAttendere che abbia terminato, poi ripetere l'operazione.");
  EXPECT_EQ(s.reconnects(), 0) << "the session refused runs nothing more";
  EXPECT_EQ(s.comuni(), 4);
  EXPECT_TRUE(s.insert("Z901", &error)) << error.text().toStdString();
  EXPECT_EQ(s.comuni(), 5);
  EXPECT_EQ(ArchiveLocks::Alone(other, QStringLiteral("Il ripristino dei dati")).answer().result,
            ArchiveLocks::Answer::Result::Held)
      << "held again with the session made again";
}

// Connected again and refused: the clerk reads which server, where, and what to do; the
// next action, once the server answers, connects again.
TEST(ArchiveServer, AConnectionThatCannotBeMadeAgainIsToldWithTheServiceAndHost) {
  OnServer s;
  const QString host = s.t.archive().place().host;
  ASSERT_FALSE(host.isEmpty());
  QTemporaryDir noServer;
  ASSERT_TRUE(s.endSession());
  ASSERT_TRUE(s.t.server()->changeService({"host=" + noServer.path()}));
  QSqlError error;
  EXPECT_FALSE(s.insert("Z901", &error));
  EXPECT_EQ(s.reconnects(), 0);
  EXPECT_EQ(archiveWriteOf(error), ArchiveWrite::NotDone);
  const QString told = archiveFailureMessage(error);
  EXPECT_EQ(told,
            QStringLiteral("Errore dell'archivio: impossibile collegarsi con il server dell'archivio "
                           "(servizio \"archivio\", host %1).\rVerificare il collegamento alla rete e "
                           "ripetere l'operazione; se il problema si ripete, rivolgersi a chi gestisce il "
                           "server.")
                .arg(host));
  ASSERT_TRUE(s.t.server()->changeService({}));
  EXPECT_TRUE(s.insert("Z901", &error)) << error.text().toStdString();
  EXPECT_EQ(s.reconnects(), 1);
}

// A COMMIT whose session the server ends while it runs (a slow deferred check, ended
// from another connection): its answer never came, so the server is asked, and it
// rolled the transaction back: not done, with the loss as the cause; the next action
// connects again.
TEST(ArchiveServer, ACommitWhoseSessionTheServerEndedIsFoundNotDone) {
  OnServer s;
  ASSERT_TRUE(
      s.t.exec("CREATE FUNCTION slow() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
               "PERFORM pg_sleep(30); RETURN NULL; END $$"));
  ASSERT_TRUE(
      s.t.exec("CREATE CONSTRAINT TRIGGER slow AFTER INSERT ON COMUNI DEFERRABLE INITIALLY DEFERRED "
               "FOR EACH ROW EXECUTE FUNCTION slow()"));
  const qint64 session = s.session();
  bool ended = false;
  std::thread ender([&] {
    const QString name = QStringLiteral("commit-ender");
    {
      QSqlDatabase other = addServiceConnection(TestServer::service(), name);
      other.open();
      QSqlQuery q(other);
      q.prepare(
          "SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
          "WHERE pid = ? AND state = 'active' AND query = 'COMMIT'");
      for (QDeadlineTimer deadline(20000); other.isOpen() && !ended && !deadline.hasExpired();) {
        q.bindValue(0, session);
        ended = q.exec() && q.next() && q.value(0).toBool();
        if (!ended) QThread::msleep(20);
      }
      other.close();
    }
    QSqlDatabase::removeDatabase(name);
  });
  QSqlError error;
  ArchiveWrite written = ArchiveWrite::Done;
  {
    ArchiveTransaction transaction(s.t.db());
    if (transaction.begin() && s.insert("Z901", &error)) written = transaction.commit();
    error = transaction.error();
  }
  ender.join();
  ASSERT_TRUE(ended);
  EXPECT_EQ(written, ArchiveWrite::NotDone) << error.text().toStdString();
  EXPECT_TRUE(connectionLost(s.t.db(), error)) << error.text().toStdString();
  EXPECT_EQ(s.comuni(), 4);  // the server ended it before its commit point
  EXPECT_EQ(s.reconnects(), 1);
}

// The network cuts the connection exactly at the COMMIT: before it reached the server,
// or after the server committed and before its answer came. The server is asked, and
// the write is not done or done as the server has it, for another desk too (a session
// the server still holds open is ended first); the next action connects again, once.
// Only where the server cannot be reached to ask is the write unconfirmed, told without
// saying that it was recorded, with the caller's step.
TEST(ArchiveServer, ACommitWithoutAnAnswerIsFoundOutFromTheServer) {
  using Cut = CommitCutProxy::Cut;
  const struct {
    const char* what;
    Cut cut;
    bool outOfReach;
    ArchiveWrite written;
    int comuni;
  } cases[] = {
      {"the COMMIT never reached the server", Cut::BeforeCommit, false, ArchiveWrite::NotDone, 4},
      // Its old session is ended, which takes the transaction back.
      {"the COMMIT never reached the server, whose session lingers", Cut::BeforeCommitSilently, false,
       ArchiveWrite::NotDone, 4},
      {"the server's answer was lost", Cut::AnswerLost, false, ArchiveWrite::Done, 5},
      {"the answer lost and the server out of reach", Cut::AnswerLost, true, ArchiveWrite::Unknown, 5},
      {"the COMMIT lost and the server out of reach", Cut::BeforeCommit, true, ArchiveWrite::Unknown, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OnServer s;
    const std::unique_ptr<CommitCutProxy> proxy = s.t.connectThroughCommitCut();
    ASSERT_TRUE(proxy);
    s.forgetReconnects();
    proxy->setUnreachable(c.outOfReach, true);
    proxy->cutAtCommit(c.cut);
    QSqlError error;
    ArchiveWrite written = ArchiveWrite::Done;
    {
      ArchiveTransaction transaction(s.t.db());
      ASSERT_TRUE(transaction.begin()) << transaction.error().text().toStdString();
      ASSERT_TRUE(s.insert("Z901", &error)) << error.text().toStdString();
      written = transaction.commit();
      error = transaction.error();
    }
    EXPECT_EQ(proxy->cuts(), 1);
    EXPECT_EQ(written, c.written) << error.text().toStdString();
    EXPECT_EQ(error.isValid(), c.written != ArchiveWrite::Done) << error.text().toStdString();
    if (c.outOfReach) {
      EXPECT_EQ(writeUnknownText(error, "il comune Z901",
                                 "Più tardi, cercare il comune Z901 nell'elenco e, se mancasse, aggiungerlo "
                                 "di nuovo"),
                QStringLiteral("Non è certo che l'archivio contenga il comune Z901: il collegamento con il "
                               "server dell'archivio (servizio \"archivio\", host %1) si è interrotto prima "
                               "che il server rispondesse, e non è stato possibile ricollegarsi per "
                               "saperlo.\rPiù tardi, cercare il comune Z901 nell'elenco e, se mancasse, "
                               "aggiungerlo di nuovo.\rSe il problema si ripete, far controllare il "
                               "collegamento da chi gestisce il server.")
                    .arg(s.t.archive().place().host));
      proxy->setUnreachable(false);
    }
    QSqlQuery other(s.t.secondConnection());
    ASSERT_TRUE(other.exec("SELECT count(*) FROM COMUNI") && other.next());
    EXPECT_EQ(other.value(0).toInt(), c.comuni);
    ASSERT_TRUE(other.exec("SELECT count(*) FROM pg_stat_activity WHERE state = 'idle in transaction' AND "
                           "datname = current_database()") &&
                other.next());
    EXPECT_EQ(other.value(0).toInt(), 0);
    EXPECT_EQ(s.comuni(), c.comuni);
    EXPECT_EQ(s.reconnects(), 1);
  }
}

// A write nobody knows of is told with the cause the server's last words gave before the
// answer was lost, and that cause's step before the caller's check: a full disk sends the
// clerk to whoever looks after the server, a stop to wait for it, a connection that only
// dropped to have the connection checked should it happen again.
TEST(ArchiveServer, AWriteNobodyKnowsOfIsToldWithTheCauseTheServerGave) {
  OnServer s;
  const QString server = QStringLiteral("il server dell'archivio (servizio \"archivio\", host %1)")
                             .arg(s.t.archive().place().host);
  const QString lead = QStringLiteral("Non è certo che l'archivio contenga il comune Z901: ");
  const QString notAsked = QStringLiteral(", e non è stato possibile ricollegarsi per saperlo.\r");
  const QString check = QStringLiteral("Più tardi, cercare il comune Z901 nell'elenco");
  const QString waitForIt = QStringLiteral(
      "Attendere che il server sia di nuovo in funzione.\rPiù tardi, cercare il comune Z901 nell'elenco.\rSe "
      "il "
      "problema si ripete, rivolgersi a chi gestisce il server.");
  const struct {
    const char* state;
    QString told;
  } cases[] = {
      {"08006", lead + "il collegamento con " + server + " si è interrotto prima che il server rispondesse" +
                    notAsked + check +
                    ".\rSe il problema si ripete, far controllare il collegamento da chi gestisce il "
                    "server."},
      {"53100",
       lead + server + " ha esaurito lo spazio sul suo disco prima di rispondere" + notAsked +
           "Chiedere a chi gestisce il server di liberare spazio sul suo disco e di riavviarlo, se si "
           "è arrestato.\r" +
           check + "."},
      {"57P01", lead + server +
                    " ha chiuso il collegamento prima di rispondere (è stato arrestato o riavviato, oppure "
                    "sono stati chiusi i suoi collegamenti)" +
                    notAsked + waitForIt},
      {"57P02", lead + server + " si è arrestato per un guasto prima di rispondere" + notAsked + waitForIt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    const QSqlError lost("", "", QSqlError::ConnectionError, QLatin1String(c.state));
    EXPECT_EQ(writeUnknownText(lost, "il comune Z901", check), c.told);
  }
}

// The server restarts as the COMMIT's answer is lost, and is back some 3 s later, within
// the bound the finding out allows itself: it connects again until then, and the write is
// done or not done as the server has it; the next action connects again once. Restarted, the
// server's word on the transaction's number proves the write done only with the row the
// write named found as that transaction's: without one, it is not certain.
TEST(ArchiveServer, ACommitWithoutAnAnswerIsFoundOutOnceARestartedServerIsBack) {
  using Cut = CommitCutProxy::Cut;
  const WrittenRow comune{QStringLiteral("COMUNI"), QStringLiteral("CODICE"), QStringLiteral("Z901")};
  const struct {
    const char* what;
    Cut cut;
    WrittenRow written;
    ArchiveWrite ended;
    int comuni;
  } cases[] = {
      {"the server committed", Cut::AnswerLost, comune, ArchiveWrite::Done, 5},
      {"the server committed, no row named", Cut::AnswerLost, {}, ArchiveWrite::Unknown, 5},
      {"the COMMIT never reached the server", Cut::BeforeCommit, comune, ArchiveWrite::NotDone, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OnServer s;
    OwnServer own;
    ASSERT_TRUE(own.ok()) << own.error().toStdString();
    ASSERT_TRUE(own.makeArchive(*s.t.server()));
    const std::unique_ptr<CommitCutProxy> proxy = s.t.connectThroughCommitCut(own.socketFolder(), own.port());
    ASSERT_TRUE(proxy);
    s.forgetReconnects();
    // Out of reach from the cut until the server is back.
    proxy->setUnreachable(true, true);
    proxy->cutAtCommit(c.cut);
    bool restarted = false;
    std::thread restart([&] {
      for (QDeadlineTimer waiting(60000); proxy->cuts() == 0 && !waiting.hasExpired();) QThread::msleep(5);
      QElapsedTimer down;
      down.start();
      restarted = own.stop();
      while (down.elapsed() < 3000) QThread::msleep(20);
      restarted = own.start() && restarted;
      proxy->setUnreachable(false);
    });
    QSqlError error;
    ArchiveWrite written = ArchiveWrite::NotDone;
    {
      ArchiveTransaction transaction(s.t.db());
      ASSERT_TRUE(transaction.begin()) << transaction.error().text().toStdString();
      if (s.insert("Z901", &error)) written = transaction.commit(c.written);
      error = transaction.error();
    }
    restart.join();
    ASSERT_TRUE(restarted) << own.error().toStdString();
    EXPECT_EQ(proxy->cuts(), 1);
    EXPECT_EQ(written, c.ended) << error.text().toStdString();
    EXPECT_EQ(unprovenAfterRestart(error), c.ended == ArchiveWrite::Unknown);
    EXPECT_EQ(own.value("SELECT count(*) FROM COMUNI").toInt(), c.comuni);
    EXPECT_EQ(s.comuni(), c.comuni);
    EXPECT_EQ(s.reconnects(), 1);
  }
}

// "Riparazione archivi" on the server: nothing to repair, said as an answer; the archive
// stays connected and no table is touched, whether the window asks first or not.
TEST(ArchiveServer, TheRepairSaysThereIsNothingToRepairAndRepairsNothing) {
  OnServer s;
  const QString nothing =
      QStringLiteral(
          "La riparazione riguarda solo l'archivio dei dati in un file.\rL'archivio dei "
          "dati è sul server (servizio \"archivio\", host %1, database %2): delle sue tabelle "
          "si occupa il server stesso, e il programma non ha nulla da riparare.\rSe "
          "un'operazione segnala che l'archivio sul server risulta danneggiato, rivolgersi "
          "a chi gestisce il server dell'archivio.")
          .arg(s.t.archive().place().host, s.t.server()->databaseName());
  {
    const ArchiveOffline offline(s.t.archive(), *s.t.context().tables, s.t.messages, ArchiveJob::Repair);
    EXPECT_TRUE(s.t.archive().isOpen());
    EXPECT_FALSE(offline.allowed());
    offline.tellRefusal();
  }
  ASSERT_EQ(s.t.messages.boxes().size(), 1);
  EXPECT_EQ(s.t.messages.boxes()[0].kind, RecordingMessages::Kind::Information);
  EXPECT_EQ(s.t.messages.boxes()[0].text, nothing);
  RepairReport report;
  const Outcome repaired =
      repairTable(s.t.archive(), "COMUNI", QDateTime::currentDateTime(), nullptr, &report);
  EXPECT_FALSE(repaired.ok);
  EXPECT_EQ(repaired.message, nothing);
  EXPECT_TRUE(report.tables.isEmpty());
  EXPECT_TRUE(s.t.archive().isOpen());
  EXPECT_EQ(s.comuni(), 4);
  EXPECT_EQ(s.reconnects(), 0);
}

// A backup or restore of the server reads and replaces its rows through the desk's own
// connection: the offline jobs' door lets them in and leaves the archive connected.
TEST(ArchiveServer, ABackupOrRestoreKeepsTheServerConnected) {
  OnServer s;
  for (const ArchiveJob job : {ArchiveJob::Backup, ArchiveJob::Restore}) {
    {
      const ArchiveOffline offline(s.t.archive(), *s.t.context().tables, s.t.messages, job);
      EXPECT_TRUE(offline.allowed());
      EXPECT_TRUE(s.t.archive().isOpen());
    }
    EXPECT_TRUE(s.t.archive().isOpen());
  }
  EXPECT_EQ(s.comuni(), 4);
  EXPECT_TRUE(s.t.messages.boxes().isEmpty());
}

}  // namespace
}  // namespace pelorin::test
