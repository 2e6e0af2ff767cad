// Two desks creating transmissions on one server archive: the transmissions' turn orders
// them, so no number is given twice and no document is carried by both. Each desk is a
// connection of its own, made and used on a thread of its own, as each desk's program
// holds one.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <memory>

#include "desk/core/archive/ArchiveLocks.h"
#include "desk/core/transmissions/Transmissions.h"
#include "support/OtherDesks.h"
#include "support/RecordingMessages.h"
#include "support/RecordingShell.h"
#include "support/TestArchive.h"

using pelorin::ArchiveKind;
using pelorin::ArchiveLocks;
using pelorin::DeskContext;
using pelorin::Transmissions;
using pelorin::test::RecordingMessages;
using pelorin::test::RecordingShell;
using pelorin::test::TestArchive;
using pelorin::test::TestServer;

namespace {

const QDateTime kNow(QDate(2024, 3, 7), QTime(9, 5, 2));
const QString kNothingToSend = QStringLiteral("Al momento non vi sono esiti da trasmettere");

// What a desk on its own thread came to.
struct DeskRun {
  qint64 id = 0;
  QStringList told;
  QString failure;
};

// "Crea nuova trasmissione" on a desk of its own: its connection, held as a running desk
// holds the archive, and its own boxes, all on the thread that runs it.
std::unique_ptr<QThread> startDesk(const DeskContext& like, const QString& name, DeskRun& run) {
  return pelorin::test::startOtherDesk(name, [&like, &run](QSqlDatabase& db, bool opened) {
    if (!opened) {
      run.failure = db.lastError().text();
    } else if (const ArchiveLocks::Answer held = ArchiveLocks(db).holdArchive(); !held) {
      run.failure = held.cause;
    } else {
      RecordingMessages messages;
      RecordingShell shell;
      DeskContext ctx = like;
      ctx.db = db;
      ctx.messages = &messages;
      ctx.shell = &shell;
      Transmissions desk(ctx, [] { return kNow; });
      run.id = desk.createNew([](const QString&) { return QStringLiteral("Invio"); });
      run.told = messages.texts();
    }
  });
}

// Waits until a session of the test's database waits for a lock of that type; false when
// the desk ended first.
bool waitsFor(TestArchive& t, const char* lockType, const QThread& desk) {
  return pelorin::test::aSessionWaitsFor(*t.server(), QString::fromLatin1(lockType), &desk);
}

QStringList carried(TestArchive& t) {
  QStringList rows;
  QSqlQuery q(t.db());
  q.exec(
      "select T.SERIALE, D.ID_ORVEL from TRASM_DETAIL D join TRASM T on T.ID_TRASM = D.ID_TRASM "
      "order by T.SERIALE, D.ID_ORVEL");
  while (q.next()) rows << q.value(0).toString() + ":" + q.value(1).toString();
  return rows;
}

// Documents 1 to 3 marked to send, 4 not.
void seed(TestArchive& t) {
  t.exec("insert into PACCHETTI (ID_PACCHETTO, STUN, DOC_PERIODO_RIF) values (1, 'H501_202301', '01/2023')");
  for (int id : {1, 2, 3, 4})
    t.exec(
        "insert into ORVEL (ID_ORVEL, ID_PACCHETTO, PROTOCOLLO, ESITOCONTROLLO, DA_INVIARE) "
        "values (?, 1, ?, 'AI', ?)",
        {id, QStringLiteral("00000000%1").arg(id), id == 4 ? "N" : "S"});
  t.moveKeysPastRows();
}

}  // namespace

// The first desk holds the turn (its mark of document 1 waits for a row another session
// holds) while the second asks for it: the second waits, then gathers what is left. A
// document marked meanwhile goes in the second transmission, numbered after the first;
// with nothing left the second records none and says so.
TEST(TransmissionTurn, TwoDesksAtOnceGetDistinctNumbersAndEachDocumentOnce) {
  const struct {
    const char* name;
    bool markAnother;
    QStringList carried;
    QStringList zips;
    QString secondTold;
  } cases[] = {
      {"another document marked meanwhile",
       true,
       {"1:1", "1:2", "1:3", "2:4"},
       {"H501_0001.zip", "H501_0002.zip"},
       "Creazione file terminata in: "},
      {"nothing left", false, {"1:1", "1:2", "1:3"}, {"H501_0001.zip"}, kNothingToSend},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestArchive t(ArchiveKind::Server);
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    seed(t);
    QSqlDatabase other = t.secondConnection();
    // The first desk is held in its turn by the transmissions' table, taken for a moment (a
    // held document would be left out, never waited for).
    QSqlQuery holder(other);
    ASSERT_TRUE(holder.exec("BEGIN") && holder.exec("LOCK TABLE TRASM IN SHARE MODE"));

    DeskRun first, second;
    const std::unique_ptr<QThread> deskA = startDesk(t.context(), "turn-desk-a", first);
    const bool firstWaits = waitsFor(t, "relation", *deskA);
    if (!firstWaits) holder.exec("ROLLBACK");
    ASSERT_TRUE(firstWaits) << "the first desk never reached its marks: " << first.failure.toStdString()
                            << first.told.join(" | ").toStdString();
    if (c.markAnother) t.exec("update ORVEL set DA_INVIARE = 'S' where ID_ORVEL = 4");
    const std::unique_ptr<QThread> deskB = startDesk(t.context(), "turn-desk-b", second);
    const bool secondWaits = waitsFor(t, "advisory", *deskB);
    ASSERT_TRUE(holder.exec("COMMIT"));
    ASSERT_TRUE(secondWaits) << "the second desk never waited for the turn: " << second.failure.toStdString()
                             << second.told.join(" | ").toStdString();
    ASSERT_TRUE(deskA->wait(QDeadlineTimer(30000)));
    ASSERT_TRUE(deskB->wait(QDeadlineTimer(30000)));

    EXPECT_TRUE(first.failure.isEmpty() && second.failure.isEmpty())
        << first.failure.toStdString() << second.failure.toStdString();
    EXPECT_GT(first.id, 0) << first.told.join(" | ").toStdString();
    EXPECT_EQ(second.id > 0, c.markAnother) << second.told.join(" | ").toStdString();
    EXPECT_EQ(carried(t), c.carried);
    EXPECT_EQ(t.value("select count(*) from ORVEL where DA_INVIARE = 'S'").toInt(), 0);
    ASSERT_FALSE(second.told.isEmpty());
    EXPECT_TRUE(second.told.last().startsWith(c.secondTold)) << second.told.last().toStdString();
    EXPECT_EQ(QDir(t.context().paths.trasmissioni()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              c.zips);
  }
}

// A turn another desk keeps past the bound: told, with what to do, and nothing recorded
// or marked; once the other's ends, the same transmission is made.
TEST(TransmissionTurn, ATurnNotHadInTimeChangesNothing) {
  TestArchive t(ArchiveKind::Server);
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  seed(t);
  QSqlDatabase other = t.secondConnection();
  QSqlQuery holder(other);
  ASSERT_TRUE(holder.exec("BEGIN"));
  ASSERT_TRUE(ArchiveLocks(other).takeTransmissionsTurn());

  Transmissions desk(t.context(), [] { return kNow; });
  desk.setTurnWait(std::chrono::milliseconds(200));
  const auto create = [&] { return desk.createNew([](const QString&) { return QStringLiteral("Invio"); }); };
  EXPECT_EQ(create(), 0);
  EXPECT_EQ(t.messages.lastText().toStdString(),
            "Impossibile creare la nuova trasmissione; l'archivio non è stato modificato.\r"
            "Le trasmissioni sono in uso da un altro utente, che sta creando una trasmissione.\r"
            "Attendere qualche istante, poi creare di nuovo la trasmissione.");
  EXPECT_EQ(t.count("TRASM"), 0);
  EXPECT_EQ(t.value("select count(*) from ORVEL where DA_INVIARE = 'S'").toInt(), 3);

  ASSERT_TRUE(holder.exec("ROLLBACK"));
  EXPECT_GT(create(), 0) << t.messages.lastText().toStdString();
  EXPECT_EQ(carried(t), QStringList({"1:1", "1:2", "1:3"}));
}
