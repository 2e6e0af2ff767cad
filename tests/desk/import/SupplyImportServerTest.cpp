// The import on a server archive shared by several desks: a supply another desk is
// importing is left to it, a connection the server ends midway leaves nothing, and a
// connection cut at the COMMIT is found out from the server.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QThread>

#include <signal.h>
#include <functional>
#include <memory>

#include "desk/core/archive/ArchiveLocks.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/import/SupplyFolders.h"
#include "desk/core/import/SupplyImport.h"
#include "support/CommitCutProxy.h"
#include "support/CrashAtCommit.h"
#include "support/Folders.h"
#include "support/ImportProgressStub.h"
#include "support/OwnServer.h"
#include "support/SupplyBuilder.h"
#include "support/TestArchive.h"

namespace pelorin {
namespace {

using test::SupplyBuilder;
using test::SupplyShape;

const QString kStun = QStringLiteral("H501_202301");
const QString kDone = QStringLiteral("Procedura di lettura terminata");
const QString kNotRecorded = QStringLiteral(
    "Si è verificato un errore nella lettura dei file\rLa fornitura H501_202301 non è stata registrata: "
    "durante la lettura ");

class SupplyImportServer : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(archive_.ok()) << archive_.error().toStdString();
    incoming_ = archive_.folder(QStringLiteral("incoming"));
    SupplyShape shape;
    shape.stun = kStun;
    ASSERT_TRUE(SupplyBuilder::write(incoming_, kStun, SupplyBuilder(shape).files()));
  }

  SupplyResult importSupply(ImportProgress* progress = nullptr) {
    SupplyImport supplyImport(archive_.context());
    const QList<SupplyResult> results =
        supplyImport.importSupplies(incoming_, {{kStun + QStringLiteral("_40_1.zip"), true}}, progress);
    lastError_ = supplyImport.lastError();
    return results.value(0, SupplyResult::NotTicked);
  }

  // The rows of the supply's tables, as another desk sees them.
  QString rows(const QSqlDatabase& db) {
    QStringList counts;
    for (const char* table : {"PACCHETTI", "ORVEL", "UIU", "DM", "SC"}) {
      QSqlQuery q(db);
      q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)));
      counts << (q.next() ? q.value(0).toString() : QStringLiteral("?"));
    }
    return counts.join(u' ');
  }

  // The planner's figures of the supply's tables (dm orvel pacchetti sc uiu) as `db` reads
  // them once they are `expected`, or after 20 s: the desk takes them on a connection of its
  // own after the import is told.
  static QString figures(const QSqlDatabase& db, const QString& expected) {
    QString read;
    QElapsedTimer waited;
    waited.start();
    do {
      QSqlQuery q(db);
      q.exec(
          QStringLiteral("SELECT string_agg(reltuples::bigint::text, ' ' ORDER BY relname) FROM pg_class "
                         "WHERE relname IN ('pacchetti', 'orvel', 'uiu', 'dm', 'sc')"));
      read = q.next() ? q.value(0).toString() : QString();
      if (read == expected) break;
      QThread::msleep(20);
    } while (waited.elapsed() < 20000);
    return read;
  }

  // A box saying that nothing of the supply was recorded: `cause` right after its lead, `ends`
  // at its end.
  static void expectNotRecorded(const QString& told, const QString& cause, const QString& ends) {
    EXPECT_TRUE(told.startsWith(kNotRecorded + cause)) << told.toStdString();
    EXPECT_TRUE(told.endsWith(ends)) << told.toStdString();
  }

  QStringList fornitureEntries() {
    return QDir(archive_.context().paths.forniture())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }

  test::TestArchive archive_{ArchiveKind::Server};
  QString incoming_;
  QString lastError_;
};

// Another desk holds the supply's claim: this one writes nothing and touches neither the
// other's unpacking nor its folder, and says so; "già acquisita" is decided only once the
// claim is had, so a supply the other desk has recorded but not yet committed is never
// imported twice.
TEST_F(SupplyImportServer, ASupplyAnotherDeskIsImportingIsLeftToIt) {
  const QSqlDatabase other = archive_.secondConnection();
  const QString forniture = archive_.context().paths.forniture();
  const QString othersUnpacking = QDir(forniture).filePath(QStringLiteral(".H501_202301.part-altro"));
  const QString othersFolder = archive_.context().paths.supplyFolder(kStun);
  for (const QString& folder : {othersUnpacking, othersFolder}) {
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/DOC")));
    QFile file(folder + QStringLiteral("/DOC/RM0000001.dat"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("dell'altro banco") > 0);
  }
  {
    ArchiveTransaction othersImport(other);
    ASSERT_TRUE(othersImport.begin());
    ArchiveLocks othersLocks(other);
    ASSERT_TRUE(othersLocks.claimSupply(kStun));
    QSqlQuery recorded(other);
    ASSERT_TRUE(recorded.exec(QStringLiteral("INSERT INTO PACCHETTI (STUN) VALUES ('H501_202301')")));

    EXPECT_EQ(importSupply(), SupplyResult::InUse);
    EXPECT_EQ(archive_.messages.texts(),
              (QStringList{QStringLiteral("La fornitura H501_202301 è in uso da un altro utente, che la sta "
                                          "leggendo in questo momento.\rAttendere che la lettura sull'altro "
                                          "computer sia terminata: la fornitura comparirà allora "
                                          "nell'elenco delle forniture; se non vi comparisse, leggerla di "
                                          "nuovo."),
                           kDone}));
    EXPECT_EQ(rows(archive_.db()), QStringLiteral("0 0 0 0 0"));
    EXPECT_EQ(test::filesBelow(othersUnpacking), QStringList{QStringLiteral("DOC/RM0000001.dat")});
    EXPECT_EQ(test::filesBelow(othersFolder), QStringList{QStringLiteral("DOC/RM0000001.dat")});
    // The claim ended with this desk's transaction: the other's is still had (and this
    // desk's shared hold on the archive, a share, stays).
    EXPECT_EQ(archive_
                  .value(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = "
                                        "pg_backend_pid() AND mode = 'ExclusiveLock'"))
                  .toInt(),
              0);
    ASSERT_EQ(othersImport.commit(), ArchiveWrite::Done);
  }
  archive_.messages.clear();
  EXPECT_EQ(importSupply(), SupplyResult::AlreadyAcquired);
  EXPECT_EQ(archive_.messages.texts(),
            (QStringList{QStringLiteral("Fornitura:H501_202301 già acquisita in precedenza"), kDone}));
  EXPECT_EQ(rows(other), QStringLiteral("1 0 0 0 0"));
}

// Once the other desk has given its claim up without recording the supply (its import
// failed, or it was killed), the supply imports here, and what the other left aside of
// it goes.
TEST_F(SupplyImportServer, ASupplyImportsOnceTheOtherDeskHasLetItGo) {
  const QSqlDatabase other = archive_.secondConnection();
  const QString othersUnpacking =
      QDir(archive_.context().paths.forniture()).filePath(QStringLiteral(".H501_202301.part-altro"));
  const QString anotherSupplys =
      QDir(archive_.context().paths.forniture()).filePath(QStringLiteral(".H501_202302.part-altro"));
  for (const QString& folder : {othersUnpacking, anotherSupplys}) ASSERT_TRUE(QDir().mkpath(folder));
  {
    ArchiveTransaction othersImport(other);
    ASSERT_TRUE(othersImport.begin());
    ArchiveLocks othersLocks(other);
    ASSERT_TRUE(othersLocks.claimSupply(kStun));
    EXPECT_EQ(importSupply(), SupplyResult::InUse);
  }
  archive_.messages.clear();
  EXPECT_EQ(importSupply(), SupplyResult::Imported) << lastError_.toStdString();
  EXPECT_EQ(archive_.messages.texts(), QStringList{kDone});
  EXPECT_EQ(rows(other), QStringLiteral("1 2 4 8 4"));
  // The planner's figures taken, so that the lists opened next use their indexes.
  EXPECT_EQ(figures(other, QStringLiteral("8 2 1 4 4")), QStringLiteral("8 2 1 4 4"));
  // Another supply's unpacking may be a live desk's: left to the start that finds it dead.
  EXPECT_EQ(fornitureEntries(), (QStringList{QStringLiteral(".H501_202302.part-altro"), kStun}));
}

// After the import the planner's figures are taken again only where they are due and free:
// a table never measured is (DM, SC, PACCHETTI), one the supply grew by far less than a
// tenth keeps its figures (ORVEL), and one another desk is measuring at the time is left
// to it (UIU): the import neither waits for that desk nor loses the other tables' figures.
TEST_F(SupplyImportServer, PlannerFiguresAreTakenWhereATableIsNewAndNotWhereAnotherDeskTakesThem) {
  ASSERT_TRUE(archive_.exec(
      QStringLiteral("INSERT INTO ORVEL (PROTOCOLLO) SELECT 'Z' || i FROM generate_series(1, 5000) AS i")));
  ASSERT_TRUE(archive_.exec(QStringLiteral("ANALYZE ORVEL")));
  const QSqlDatabase other = archive_.secondConnection();
  ArchiveTransaction othersAnalyze(other);
  ASSERT_TRUE(othersAnalyze.begin());
  QSqlQuery measuring(other);
  ASSERT_TRUE(measuring.exec(QStringLiteral("LOCK TABLE UIU IN SHARE UPDATE EXCLUSIVE MODE")));

  EXPECT_EQ(importSupply(), SupplyResult::Imported) << lastError_.toStdString();
  // UIU comes before SC in the measuring: passed over once SC is measured.
  EXPECT_EQ(figures(archive_.db(), QStringLiteral("8 5000 1 4 -1")), QStringLiteral("8 5000 1 4 -1"));
  othersAnalyze.rollback();
}

// The figures are taken after the import is told, on a connection of the desk's own: the
// clerk waits for none of it. The desk closing while the server measures does not wait for
// it either: the server ends the measuring by itself with every table's figures, no session
// of the desk is left behind, and the archive opens again with the supply in it.
TEST_F(SupplyImportServer, PlannerFiguresAreTakenOffTheClerksWaitAndOutliveTheDeskClosing) {
  // The server's measuring made slow: a pause after each page it reads, seconds in all.
  ASSERT_TRUE(archive_.exec(QStringLiteral(
      "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET vacuum_cost_delay = 10', current_database()); "
      "EXECUTE format('ALTER DATABASE %I SET vacuum_cost_limit = 1', current_database()); END $$")));
  const QSqlDatabase other = archive_.secondConnection();
  const QString desk = archive_.value(QStringLiteral("SELECT pg_backend_pid()")).toString();
  // The sessions on the archive besides the desk's own connection and `other`.
  const auto sessions = [&](const char* which) {
    QSqlQuery q(other);
    q.prepare(
        QStringLiteral("SELECT coalesce(string_agg(pid::text, ' ' ORDER BY pid), '') FROM "
                       "pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() "
                       "AND pid::text <> ? %1")
            .arg(QLatin1String(which)));
    q.addBindValue(desk);
    return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("?");
  };
  const char* const measuring = "AND state = 'active' AND query LIKE 'ANALYZE%'";
  const auto within20s = [](const std::function<bool()>& met) {
    QElapsedTimer waited;
    waited.start();
    while (!met() && waited.elapsed() < 20000) QThread::msleep(10);
    return met();
  };
  const QString before = sessions("");

  EXPECT_EQ(importSupply(), SupplyResult::Imported) << lastError_.toStdString();
  EXPECT_EQ(archive_.messages.texts(), QStringList{kDone});
  ASSERT_TRUE(within20s([&] { return !sessions(measuring).isEmpty(); }));

  // Closed without waiting for the measuring: the server is still at it.
  archive_.archive().close();
  EXPECT_FALSE(sessions(measuring).isEmpty());

  EXPECT_EQ(figures(other, QStringLiteral("8 2 1 4 4")), QStringLiteral("8 2 1 4 4"));
  EXPECT_TRUE(within20s([&] { return sessions("") == before; })) << sessions("").toStdString();
  const Outcome opened = archive_.archive().open();
  ASSERT_TRUE(opened) << opened.message.toStdString();
  EXPECT_EQ(rows(archive_.db()), QStringLiteral("1 2 4 8 4"));
}

// The server ends this desk's connection while its supply is read: the server has taken
// the transaction back, nothing of the supply is left, the clerk is told so and what to
// do, and the next import connects again and imports it.
TEST_F(SupplyImportServer, AConnectionEndedDuringTheImportLeavesNothingAndTheNextImportWorks) {
  const QSqlDatabase other = archive_.secondConnection();
  const qint64 pid = archive_.value(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
  test::ImportProgressStub seam;
  seam.at = 1;  // the supply's row is written, the first of its lists is being read
  seam.then = [&] {
    ASSERT_TRUE(archive_.server()->asSuperuser(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)));
    // Gone before the import's next statement.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
      QSqlQuery alive(other);
      alive.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(pid));
      if (!alive.next() || alive.value(0).toInt() == 0 || waited.elapsed() > 10000) break;
      QThread::msleep(5);
    }
  };
  EXPECT_EQ(importSupply(&seam), SupplyResult::Failed);
  ASSERT_GE(seam.rows, 1);
  const QStringList told = archive_.messages.texts();
  ASSERT_EQ(told.size(), 2) << told.join(u'|').toStdString();
  // The server's notice (as a stop sends it), in words, and what became of the supply.
  expectNotRecorded(
      told[0], "il server dell'archivio",
      "ha chiuso il collegamento (è stato arrestato o riavviato, oppure sono stati chiusi i suoi "
      "collegamenti), e il server ha annullato quanto era stato scritto; l'archivio è rimasto "
      "com'era e la cartella della fornitura è stata rimossa.\rLeggere di nuovo la fornitura "
      "quando il server sarà di nuovo in funzione; se il problema si ripete, rivolgersi a chi "
      "gestisce il server.");
  EXPECT_EQ(told[1], kDone);
  EXPECT_EQ(rows(other), QStringLiteral("0 0 0 0 0"));
  EXPECT_EQ(fornitureEntries(), QStringList{});

  archive_.messages.clear();
  EXPECT_EQ(importSupply(), SupplyResult::Imported) << lastError_.toStdString();
  EXPECT_EQ(archive_.messages.texts(), QStringList{kDone});
  EXPECT_EQ(rows(archive_.db()), QStringLiteral("1 2 4 8 4"));
}

// The network cuts the import's connection exactly at its COMMIT.
struct CommitCutCase {
  const char* name;
  test::CommitCutProxy::Cut cut;
  bool outOfReach;  // nor can the server be reached to ask
  SupplyResult result;
};

void PrintTo(const CommitCutCase& c, std::ostream* out) { *out << c.name; }

class SupplyImportCut : public SupplyImportServer, public testing::WithParamInterface<CommitCutCase> {};

// The server is asked: a COMMIT that never reached it leaves nothing, the supply's
// folder removed, and the clerk told that the supply was not recorded; one whose answer
// was lost is an import like any other. A server out of reach to ask: the clerk is told
// that it is not certain, never that it was recorded, and how to find out; the folder
// keeps its mark. Either way the next reading of the supply finds what the server holds.
TEST_P(SupplyImportCut, ACommitWithoutAnAnswerIsFoundOutFromTheServer) {
  const CommitCutCase& c = GetParam();
  const bool recorded = c.cut == test::CommitCutProxy::Cut::AnswerLost;
  const QSqlDatabase other = archive_.secondConnection();
  const std::unique_ptr<test::CommitCutProxy> proxy = archive_.connectThroughCommitCut();
  ASSERT_TRUE(proxy);
  proxy->setUnreachable(c.outOfReach, true);
  proxy->cutAtCommit(c.cut);

  EXPECT_EQ(importSupply(), c.result) << lastError_.toStdString();
  EXPECT_EQ(proxy->cuts(), 1);
  const QStringList told = archive_.messages.texts();
  ASSERT_EQ(told.size(), c.result == SupplyResult::Imported ? 1 : 2) << told.join(u'|').toStdString();
  EXPECT_EQ(told.last(), kDone);
  if (c.result == SupplyResult::Failed) {
    expectNotRecorded(told[0], "",
                      "e la cartella della fornitura è stata rimossa.\rLeggere di nuovo la fornitura; se il "
                      "problema si ripete, rivolgersi a chi gestisce il server.");
  }
  if (c.result == SupplyResult::Unknown) {
    EXPECT_EQ(archive_.messages.boxes().value(0).kind, test::RecordingMessages::Kind::Warning);
    EXPECT_EQ(
        told[0],
        QStringLiteral("Non è certo che l'archivio contenga la fornitura H501_202301: il collegamento con "
                       "il server dell'archivio (servizio \"archivio\", host %1) si è interrotto prima "
                       "che il server rispondesse, e non è stato possibile ricollegarsi per saperlo.\rPiù "
                       "tardi, leggere di nuovo la fornitura H501_202301: se è già "
                       "nell'archivio, il programma lo dirà.\rSe il problema si ripete, far controllare il "
                       "collegamento da chi gestisce il server.")
            .arg(archive_.archive().place().host));
  }
  EXPECT_EQ(rows(other), recorded ? QStringLiteral("1 2 4 8 4") : QStringLiteral("0 0 0 0 0"));
  const QString mark = QDir(archive_.context().paths.supplyFolder(kStun)).filePath(unfinishedMarkName());
  EXPECT_EQ(fornitureEntries(), c.result == SupplyResult::Failed ? QStringList() : QStringList{kStun});
  EXPECT_EQ(QFileInfo::exists(mark), c.result == SupplyResult::Unknown);

  proxy->setUnreachable(false);
  archive_.messages.clear();
  EXPECT_EQ(importSupply(), recorded ? SupplyResult::AlreadyAcquired : SupplyResult::Imported)
      << lastError_.toStdString();
  EXPECT_EQ(rows(other), QStringLiteral("1 2 4 8 4"));
  EXPECT_EQ(fornitureEntries(), QStringList{kStun});
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, SupplyImportCut,
    testing::Values(CommitCutCase{"CommitNeverReachedTheServer", test::CommitCutProxy::Cut::BeforeCommit,
                                  false, SupplyResult::Failed},
                    CommitCutCase{"AnswerLost", test::CommitCutProxy::Cut::AnswerLost, false,
                                  SupplyResult::Imported},
                    CommitCutCase{"CommitLostServerOutOfReach", test::CommitCutProxy::Cut::BeforeCommit, true,
                                  SupplyResult::Unknown},
                    CommitCutCase{"AnswerLostServerOutOfReach", test::CommitCutProxy::Cut::AnswerLost, true,
                                  SupplyResult::Unknown}),
    [](const testing::TestParamInfo<CommitCutCase>& info) { return std::string(info.param.name); });

// The server crashes at the import's COMMIT and another desk writes as soon as it is back.
class SupplyImportCrash : public SupplyImportServer,
                          public testing::WithParamInterface<test::CrashAtCommit::Commit> {};

// Held back, the supply is gone and its transaction's number the other desk's: the clerk is
// told that it is not certain, the folder keeps its mark, and the next reading imports it.
// Committed, the supply's row proves it: imported, and the next reading finds it there.
TEST_P(SupplyImportCrash, AnImportCutByAServerCrashIsTakenAsImportedOnlyOnProof) {
  const bool held = GetParam() == test::CrashAtCommit::Commit::HeldBack;
  test::CrashAtCommit crash;
  ASSERT_TRUE(crash.makeArchive(*archive_.server())) << crash.error().toStdString();
  ASSERT_TRUE(archive_.connectThrough(crash.folder(), crash.port()));
  crash.arm(GetParam());
  EXPECT_EQ(importSupply(), held ? SupplyResult::Unknown : SupplyResult::Imported)
      << lastError_.toStdString();
  ASSERT_TRUE(crash.finish()) << crash.error().toStdString();
  QStringList told{kDone};
  if (held)
    told.prepend(QStringLiteral(
                     "Non è certo che l'archivio contenga la fornitura H501_202301: il server dell'archivio "
                     "(servizio \"archivio\", host %1) si è riavviato prima di rispondere, e dopo il riavvio "
                     "non è più possibile saperlo.\rPiù tardi, leggere di nuovo la fornitura H501_202301: se "
                     "è già nell'archivio, il programma lo dirà.\rSe il problema si ripete, rivolgersi a chi "
                     "gestisce il server.")
                     .arg(archive_.archive().place().host));
  EXPECT_EQ(archive_.messages.texts(), told);
  EXPECT_EQ(crash.value(QStringLiteral("SELECT count(*) FROM ORVEL")).toInt(), held ? 0 : 2);
  EXPECT_EQ(
      QFileInfo::exists(QDir(archive_.context().paths.supplyFolder(kStun)).filePath(unfinishedMarkName())),
      held);
  archive_.messages.clear();
  EXPECT_EQ(importSupply(), held ? SupplyResult::Imported : SupplyResult::AlreadyAcquired)
      << lastError_.toStdString();
  EXPECT_EQ(crash.value(QStringLiteral("SELECT count(*) FROM ORVEL")).toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(Crashes, SupplyImportCrash,
                         testing::Values(test::CrashAtCommit::Commit::HeldBack,
                                         test::CrashAtCommit::Commit::Done),
                         [](const testing::TestParamInfo<test::CrashAtCommit::Commit>& info) {
                           return info.param == test::CrashAtCommit::Commit::HeldBack ? "CommitHeldBack"
                                                                                      : "ServerCommitted";
                         });

// The server's disk full while the supply's rows are copied (53100, as a trigger raises
// it here): told as the server's cause with the step the clerk can take, never as a
// connection to read the supply again on; nothing of the supply is left.
TEST_F(SupplyImportServer, AServerDiskFullDuringTheCopyIsToldAsItsOwnCause) {
  ASSERT_TRUE(archive_.exec(
      "CREATE FUNCTION disk_full() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION "
      "'could not extend file' USING ERRCODE = '53100'; END $$"));
  ASSERT_TRUE(archive_.exec(
      "CREATE TRIGGER disk_full BEFORE INSERT ON DM FOR EACH ROW EXECUTE FUNCTION disk_full()"));
  EXPECT_EQ(importSupply(), SupplyResult::Failed);
  const QStringList told = archive_.messages.texts();
  ASSERT_EQ(told.size(), 2) << told.join(u'|').toStdString();
  EXPECT_TRUE(
      told[0].startsWith("Si è verificato un errore nella lettura dei file\rErrore dell'archivio: spazio su "
                         "disco esaurito sul server dell'archivio (servizio \"archivio\""))
      << told[0].toStdString();
  EXPECT_TRUE(
      told[0].endsWith("sock).\rChiedere a chi gestisce il server di liberare spazio sul suo disco e di "
                       "riavviarlo, se si è arrestato, poi ripetere l'operazione."))
      << told[0].toStdString();
  EXPECT_EQ(rows(archive_.db()), QStringLiteral("0 0 0 0 0"));
  EXPECT_EQ(fornitureEntries(), QStringList{});
}

// A statement the server cuts (57014): at the office's time limit on each statement
// (statement_timeout, here the database's), the limit and the step that lifts it, since
// reading the supply again meets it again; with no limit set, an administrator cancelled it,
// and reading again is the step. Nothing of the supply is left either way.
TEST_F(SupplyImportServer, AStatementTheServerCutsIsToldAsItsTimeLimitOrAsACancel) {
  const struct {
    const char* what;
    const char* limit;  // the database's statement_timeout ("" none)
    const char* slow;   // what each new DM row does
    const char* told;   // the cause and its step, as the box ends
  } cases[] = {
      {"the time limit", "300ms", "PERFORM pg_sleep(0.5)",
       "ha interrotto l'operazione, che ha superato il limite di tempo fissato sul server per ogni "
       "istruzione "
       "(statement_timeout).\rChiedere a chi gestisce il server di aumentare o togliere questo limite per "
       "l'utente con cui il programma si collega."},
      {"a cancel", "", "PERFORM pg_cancel_backend(pg_backend_pid()); PERFORM pg_sleep(5)",
       "ha interrotto l'operazione per ordine di chi lo gestisce.\rRipetere l'operazione; se il problema si "
       "ripete, rivolgersi a chi gestisce il server."},
  };
  const QString database = archive_.server()->databaseName();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(archive_.exec(QStringLiteral("CREATE OR REPLACE FUNCTION slow() RETURNS trigger LANGUAGE "
                                             "plpgsql AS $$ BEGIN %1; RETURN NEW; END $$")
                                  .arg(QLatin1String(c.slow))));
    ASSERT_TRUE(archive_.exec(
        "CREATE OR REPLACE TRIGGER slow BEFORE INSERT ON DM FOR EACH ROW EXECUTE FUNCTION slow()"));
    ASSERT_TRUE(archive_.exec(
        *c.limit ? QStringLiteral("ALTER DATABASE \"%1\" SET statement_timeout = '%2'")
                       .arg(database, QLatin1String(c.limit))
                 : QStringLiteral("ALTER DATABASE \"%1\" RESET statement_timeout").arg(database)));
    // The database's settings reach the sessions made from now on.
    archive_.archive().close();
    ASSERT_TRUE(archive_.archive().open().ok);
    archive_.messages.clear();

    EXPECT_EQ(importSupply(), SupplyResult::Failed);
    const QStringList told = archive_.messages.texts();
    ASSERT_EQ(told.size(), 2) << told.join(u'|').toStdString();
    EXPECT_TRUE(
        told[0].startsWith("Si è verificato un errore nella lettura dei file\rErrore dell'archivio: il "
                           "server dell'archivio (servizio \"archivio\""))
        << told[0].toStdString();
    EXPECT_TRUE(told[0].endsWith(QString::fromUtf8(c.told))) << told[0].toStdString();
    EXPECT_EQ(rows(archive_.db()), QStringLiteral("0 0 0 0 0"));
    EXPECT_EQ(fornitureEntries(), QStringList{});
  }
}

// The server's disk fills while the supply is read, and the server stops at the COMMIT
// with its emergency stop, the supply's rows not yet in its log: nobody can be asked
// whether the supply was recorded. The clerk is told that it is not certain, that the
// server ran out of room on its disk, and the step for that cause (never the network's);
// the supply's folder keeps its mark. Once the administrator freed the space and started
// the server again, it has not the supply, and the next reading imports it.
TEST_F(SupplyImportServer, AServerDiskFullAtTheCommitIsToldWithItsCauseAndItsStep) {
  // Only the session that commits writes the log to its disk: the server's own writers are
  // kept still, and none of them logs on its own (no checkpoint, no snapshot for standbys).
  test::OwnServer own({QStringLiteral("wal_init_zero=off"), QStringLiteral("wal_recycle=off"),
                       QStringLiteral("restart_after_crash=off"), QStringLiteral("autovacuum=off"),
                       QStringLiteral("bgwriter_lru_maxpages=0"), QStringLiteral("checkpoint_timeout=1d"),
                       QStringLiteral("wal_writer_delay=10s"), QStringLiteral("wal_level=minimal"),
                       QStringLiteral("max_wal_senders=0")},
                      16 * 1024 * 1024);
  if (own.walDiskRefused()) GTEST_SKIP() << own.error().toStdString();
  ASSERT_TRUE(own.ok()) << own.error().toStdString();
  ASSERT_TRUE(own.makeArchive(*archive_.server()));
  ASSERT_TRUE(archive_.connectThrough(own.socketFolder(), own.port()));
  // The log at a segment without its file, whatever the server's version makes ahead: the
  // COMMIT, the first write of the log to its disk, needs room for it.
  ASSERT_TRUE(own.walAtNewSegment());
  const qint64 walWriter =
      own.value(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE backend_type = 'walwriter'"))
          .toLongLong();
  ASSERT_GT(walWriter, 0);
  ASSERT_EQ(::kill(pid_t(walWriter), SIGSTOP), 0);
  test::ImportProgressStub seam;
  seam.at = 1;
  seam.then = [&] { ASSERT_TRUE(own.fillWalDisk()); };
  const SupplyResult result = importSupply(&seam);
  ::kill(pid_t(walWriter), SIGCONT);
  EXPECT_EQ(result, SupplyResult::Unknown) << lastError_.toStdString();
  const QStringList told = archive_.messages.texts();
  ASSERT_EQ(told.size(), 2) << told.join(u'|').toStdString();
  EXPECT_EQ(archive_.messages.boxes().value(0).kind, test::RecordingMessages::Kind::Warning);
  EXPECT_EQ(
      told[0],
      QStringLiteral("Non è certo che l'archivio contenga la fornitura H501_202301: il server dell'archivio "
                     "(servizio \"archivio\", host %1) ha esaurito lo spazio sul suo disco prima di "
                     "rispondere, e non è stato possibile ricollegarsi per saperlo.\rChiedere a chi "
                     "gestisce il server di liberare spazio sul suo disco e di "
                     "riavviarlo, se si è arrestato.\rPiù tardi, leggere di nuovo la fornitura "
                     "H501_202301: se è già nell'archivio, il programma lo dirà.")
          .arg(archive_.archive().place().host));
  EXPECT_TRUE(
      QFileInfo::exists(QDir(archive_.context().paths.supplyFolder(kStun)).filePath(unfinishedMarkName())));

  ASSERT_TRUE(own.freeWalDisk());
  ASSERT_TRUE(own.start()) << own.error().toStdString();
  EXPECT_EQ(own.value(QStringLiteral("SELECT count(*) FROM PACCHETTI")).toInt(), 0);
  archive_.messages.clear();
  EXPECT_EQ(importSupply(), SupplyResult::Imported) << lastError_.toStdString();
  EXPECT_EQ(archive_.messages.texts(), QStringList{kDone});
  EXPECT_EQ(own.value(QStringLiteral("SELECT count(*) FROM ORVEL")).toInt(), 2);
}

}  // namespace
}  // namespace pelorin
