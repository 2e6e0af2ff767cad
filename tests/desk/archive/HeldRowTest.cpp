// A row held to be written only as it was read: what another desk did to it since decides,
// on both archives; on the server another desk's hold is met at once or within the short
// wait, and this desk's own old hold, left by a connection that dropped without a word, is
// ended where another desk's never is. A second connection stands for the other desk.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <atomic>
#include <memory>

#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/HeldRow.h"
#include "support/CommitCutProxy.h"
#include "support/OtherDesks.h"
#include "support/TwoDocuments.h"

namespace pelorin::test {
namespace {

using Found = HeldRow::Found;

const QStringList kFields{QStringLiteral("PROTOCOLLO"), QStringLiteral("DA_INVIARE"),
                          QStringLiteral("ESITOCONTROLLO")};

class HeldRowOnBoth : public ::testing::TestWithParam<ArchiveKind> {};

// The row read by the row itself or as a list showed it; what another desk did before the
// hold. A row written again with the same values moved the server's own version: changed,
// where the row read knows it; the file and a row shown compare the fields alone.
TEST_P(HeldRowOnBoth, TheHoldFindsTheRowAsReadOrSaysWhatBecameOfIt) {
  const struct {
    const char* name;
    const char* other;  // run after the read, before the hold
    Found read, shown;
  } cases[] = {
      {"left alone", nullptr, Found::AsRead, Found::AsRead},
      {"another row changed", "update ORVEL set DA_INVIARE = 'S' where ID_ORVEL = 2", Found::AsRead,
       Found::AsRead},
      {"a compared field changed", "update ORVEL set DA_INVIARE = 'N' where ID_ORVEL = 1", Found::Changed,
       Found::Changed},
      {"a null field set", "update ORVEL set ESITOCONTROLLO = 'AI' where ID_ORVEL = 1", Found::Changed,
       Found::Changed},
      {"written again as it was", "update ORVEL set DA_INVIARE = DA_INVIARE where ID_ORVEL = 1",
       GetParam() == ArchiveKind::Server ? Found::Changed : Found::AsRead, Found::AsRead},
      {"removed", "delete from ORVEL where ID_ORVEL = 1", Found::Gone, Found::Gone},
  };
  for (const auto& c : cases) {
    for (const bool byList : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (byList ? ", as a list showed it" : ""));
      TestArchive t(GetParam());
      seedTwoDocuments(t);
      HeldRow row(t.db(), "ORVEL", "ID_ORVEL", kFields);
      if (byList) {
        QSqlQuery list(t.db());
        ASSERT_TRUE(list.exec("select * from ORVEL where ID_ORVEL = 1") && list.next());
        const QSqlRecord shown = list.record();
        list.finish();
        row.shown(1, shown);
      } else {
        ASSERT_EQ(row.read(1), Found::AsRead) << row.error().text().toStdString();
      }
      EXPECT_EQ(row.value("da_inviare").toString(), "S");
      EXPECT_TRUE(row.value("ESITOCONTROLLO").isNull());
      if (c.other) {
        QSqlQuery other(t.secondConnection());
        ASSERT_TRUE(other.exec(c.other)) << other.lastError().text().toStdString();
      }
      ArchiveTransaction transaction(t.db());
      ASSERT_TRUE(transaction.begin());
      EXPECT_EQ(row.hold(), byList ? c.shown : c.read);
      transaction.rollback();
    }
  }
  TestArchive t(GetParam());
  seedTwoDocuments(t);
  HeldRow missing(t.db(), "ORVEL", "ID_ORVEL", kFields);
  EXPECT_EQ(missing.read(9), Found::Gone);
  EXPECT_FALSE(missing.error().isValid());
  HeldRow wrong(t.db(), "ORVEL", "ID_ORVEL", {"NESSUNO"});
  EXPECT_EQ(wrong.read(1), Found::Failed);
  EXPECT_TRUE(wrong.error().isValid());
}

INSTANTIATE_TEST_SUITE_P(Archives, HeldRowOnBoth, archiveKinds(), archiveKindName);

// Held, the row is another desk's no more: its write of it waits; its own hold is refused at
// once. Held by another desk, the hold is refused at once, or waits while the other writes
// it and then finds it changed: the other's write is never written over.
TEST(HeldRowOnServer, AHeldRowIsMetAtOnceOrWithinTheShortWait) {
  TestArchive t(ArchiveKind::Server);
  seedTwoDocuments(t);
  HeldRow row(t.db(), "ORVEL", "ID_ORVEL", kFields);
  ASSERT_EQ(row.read(1), Found::AsRead);
  {
    ArchiveTransaction transaction(t.db());
    ASSERT_TRUE(transaction.begin());
    ASSERT_EQ(row.hold(), Found::AsRead);
    QSqlQuery other(t.secondConnection());
    EXPECT_FALSE(other.exec("select ID_ORVEL from ORVEL where ID_ORVEL = 1 for update nowait"));
    EXPECT_EQ(other.lastError().nativeErrorCode(), "55P03");
    transaction.rollback();
  }

  QSqlQuery other(t.secondConnection());
  ASSERT_TRUE(other.exec("BEGIN"));
  ASSERT_TRUE(other.exec("update ORVEL set DA_INVIARE = 'N' where ID_ORVEL = 1"));
  {
    ArchiveTransaction transaction(t.db());
    ASSERT_TRUE(transaction.begin());
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(row.hold(), Found::HeldByAnother);
    EXPECT_LT(took.elapsed(), 2000) << "never waits for the other desk";
    transaction.rollback();
  }
  ASSERT_TRUE(other.exec("ROLLBACK"));

  // The other desk writes the row, and commits once this desk waits for it.
  std::atomic<bool> writing{false};
  auto desk = startOtherDesk("held-row-other", [&](QSqlDatabase& db, bool opened) {
    ASSERT_TRUE(opened) << db.lastError().text().toStdString();
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("BEGIN") && q.exec("update ORVEL set DA_INVIARE = 'N' where ID_ORVEL = 1"));
    writing = true;
    // Until this desk waits for the row, seen from the other desk's own connection.
    const QDeadlineTimer bound(20000);
    bool waited = false;
    while (!waited && !bound.hasExpired()) {
      QSqlQuery locks(db);
      waited = locks.exec("select count(*) from pg_locks where not granted and locktype = 'transactionid'") &&
               locks.next() && locks.value(0).toInt() > 0;
      if (!waited) QThread::msleep(10);
    }
    EXPECT_TRUE(waited);
    ASSERT_TRUE(q.exec("COMMIT"));
  });
  while (!writing && !desk->isFinished()) QThread::msleep(5);
  {
    ArchiveTransaction transaction(t.db());
    ASSERT_TRUE(transaction.begin());
    EXPECT_EQ(row.hold(HeldRow::Wait::Bounded), Found::Changed);
    transaction.rollback();
  }
  desk->wait();
  EXPECT_EQ(t.value("select DA_INVIARE from ORVEL where ID_ORVEL = 1"), "N");
}

// The desk's connection drops without a word while it holds the row: the server keeps its
// session, holding the row. Connected again, the desk meets that hold, its own, and ends it;
// another desk's hold it leaves alone.
TEST(HeldRowOnServer, OurOwnLingeringHoldIsEndedAndAnotherDesksIsNot) {
  TestArchive t(ArchiveKind::Server);
  seedTwoDocuments(t);
  QSqlDatabase otherDb = t.secondConnection();
  const std::unique_ptr<CommitCutProxy> network = t.connectThroughCommitCut();
  ASSERT_TRUE(network);
  const qint64 first = t.value("select pg_backend_pid()").toLongLong();

  HeldRow row(t.db(), "ORVEL", "ID_ORVEL", kFields);
  ASSERT_EQ(row.read(1), Found::AsRead);
  ArchiveTransaction transaction(t.db());
  ASSERT_TRUE(transaction.begin());
  ASSERT_EQ(row.hold(), Found::AsRead);
  network->dropSilently();
  transaction.rollback();
  const auto sessions = [&] {
    QSqlQuery q(otherDb);
    EXPECT_TRUE(q.exec(QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(first)) &&
                q.next());
    return q.value(0).toInt();
  };
  ASSERT_EQ(sessions(), 1) << "the old session lingers";

  ASSERT_TRUE(transaction.begin()) << transaction.error().text().toStdString();
  ASSERT_EQ(row.hold(), Found::HeldByAnother);
  EXPECT_EQ(row.holdAgainEndingOurOwn(transaction), Found::AsRead) << row.error().text().toStdString();
  EXPECT_EQ(sessions(), 0);
  transaction.rollback();

  // Another desk's hold: the hold last recorded here is this connection's own, nothing is ended.
  QSqlQuery other(otherDb);
  ASSERT_TRUE(other.exec("BEGIN"));
  ASSERT_TRUE(other.exec("select ID_ORVEL from ORVEL where ID_ORVEL = 1 for update"));
  ASSERT_TRUE(transaction.begin());
  ASSERT_EQ(row.hold(), Found::HeldByAnother);
  EXPECT_EQ(row.holdAgainEndingOurOwn(transaction), Found::HeldByAnother);
  EXPECT_FALSE(transaction.active());
  EXPECT_TRUE(other.exec("COMMIT")) << "the other desk's session goes on";
}

}  // namespace
}  // namespace pelorin::test
