// The archive layer on both archives: a write the archive refuses; and on the server,
// the session the server ends between two actions (connected again once, the hook run
// again) or inside a transaction (its work gone, never connected again there), a
// COMMIT whose answer never came, and the repair that has nothing to do.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <thread>

#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveOffline.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ArchiveRepair.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/ServerService.h"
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

// The archive on the server with a count of the times its connection was made again.
struct OnServer {
  TestArchive t{ArchiveKind::Server};
  int reconnects = 0;

  OnServer() {
    EXPECT_TRUE(t.ok()) << t.error().toStdString();
    t.archive().setAfterReconnect([this](const QSqlDatabase& db) {
      ++reconnects;
      // The hook runs on the new connection, before anything else.
      return QSqlQuery(db).exec("SELECT 1") ? QSqlError() : QSqlError("hook", "", QSqlError::UnknownError);
    });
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
    EXPECT_EQ(s.reconnects, 1);
    EXPECT_NE(s.session(), before);
    EXPECT_TRUE(c.action(s, &error)) << error.text().toStdString();
    EXPECT_EQ(s.reconnects, 1);
    EXPECT_TRUE(s.t.messages.empty());
  }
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
      EXPECT_EQ(s.reconnects, 0);
      // The server's own notice, told in words, whichever way it reached the desk: the
      // statement's answer, or the last words read before the commit.
      const QSqlError told = statementBetween ? error : transaction.error();
      EXPECT_EQ(told.nativeErrorCode(), "57P01") << told.text().toStdString();
      EXPECT_TRUE(
          archiveFailureCause(told).contains("ha chiuso il collegamento: è stato arrestato o riavviato"))
          << told.text().toStdString();
    }
    EXPECT_EQ(s.comuni(), 4);
    EXPECT_EQ(s.reconnects, 1);
  }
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
  EXPECT_EQ(s.reconnects, 0);
  EXPECT_EQ(archiveWriteOf(error), ArchiveWrite::NotDone);
  const QString told = archiveFailureMessage(error);
  EXPECT_EQ(told,
            QStringLiteral("Errore dell'archivio: impossibile collegarsi con il server dell'archivio dei "
                           "dati (servizio \"archivio\", host %1): verificare il collegamento alla rete e "
                           "ripetere l'operazione; se il problema si ripete, rivolgersi a chi gestisce il "
                           "server dell'archivio")
                .arg(host));
  ASSERT_TRUE(s.t.server()->changeService({}));
  EXPECT_TRUE(s.insert("Z901", &error)) << error.text().toStdString();
  EXPECT_EQ(s.reconnects, 1);
}

// A COMMIT whose session the server ends while it runs (a slow deferred check, ended
// from another connection): the outcome is not known, so it is not confirmed, told in
// the server's own words; the next action connects again.
TEST(ArchiveServer, ACommitWhoseAnswerNeverCameIsNotConfirmed) {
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
  ArchiveWrite written = ArchiveWrite::NotDone;
  {
    ArchiveTransaction transaction(s.t.db());
    if (transaction.begin() && s.insert("Z901", &error)) written = transaction.commit();
    error = transaction.error();
  }
  ender.join();
  ASSERT_TRUE(ended);
  EXPECT_EQ(written, ArchiveWrite::Unconfirmed) << error.text().toStdString();
  const QString told = unconfirmedWriteText(s.t.db(), "Il comune Z901 è stato registrato nell'archivio", {},
                                            "Se il comune Z901 mancasse dall'elenco, aggiungerlo di nuovo");
  EXPECT_EQ(told,
            QStringLiteral("Il comune Z901 è stato registrato nell'archivio, ma il server dell'archivio "
                           "non ha confermato la registrazione: il collegamento (servizio \"archivio\", "
                           "host %1) si è interrotto prima della risposta.\rSe il comune Z901 mancasse "
                           "dall'elenco, aggiungerlo di nuovo; se questo messaggio si ripete, far "
                           "controllare il collegamento con il server da chi gestisce il server "
                           "dell'archivio.")
                .arg(s.t.archive().place().host));
  EXPECT_EQ(s.comuni(), 4);  // the server ended it before its commit point
  EXPECT_EQ(s.reconnects, 1);
}

// "Riparazione archivi" on the server: nothing to repair, said as an answer; the archive
// stays connected and no table is touched, whether the window asks first or not.
TEST(ArchiveServer, TheRepairSaysThereIsNothingToRepairAndRepairsNothing) {
  OnServer s;
  const QString nothing =
      QStringLiteral(
          "La riparazione riguarda solo l'archivio dei dati in un file.\rL'archivio dei "
          "dati è sul server (servizio \"archivio\", host %1, database %2): le sue tabelle "
          "le custodisce il server stesso, e il programma non ha nulla da riparare.\rSe "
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
  EXPECT_EQ(s.reconnects, 0);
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
