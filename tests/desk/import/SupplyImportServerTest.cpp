// The import on a server archive shared by several desks: a supply another desk is
// importing is left to it, and a connection the server ends midway leaves nothing.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QThread>

#include "desk/core/archive/ArchiveLocks.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/import/SupplyImport.h"
#include "support/Folders.h"
#include "support/ImportProgressStub.h"
#include "support/SupplyBuilder.h"
#include "support/TestArchive.h"

namespace pelorin {
namespace {

using test::SupplyBuilder;
using test::SupplyShape;

const QString kStun = QStringLiteral("H501_202301");
const QString kDone = QStringLiteral("Procedura di lettura terminata");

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
    // The claim ended with this desk's transaction: the other's is still had.
    EXPECT_EQ(archive_
                  .value(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = "
                                        "pg_backend_pid()"))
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
  // The planner's figures taken at once, so that the lists opened next use their indexes.
  EXPECT_EQ(
      archive_
          .value(QStringLiteral("SELECT string_agg(reltuples::bigint::text, ' ' ORDER BY relname) "
                                "FROM pg_class WHERE relname IN ('pacchetti', 'orvel', 'uiu', 'dm', 'sc')"))
          .toString(),
      QStringLiteral("8 2 1 4 4"));
  // Another supply's unpacking may be a live desk's: left to the start that finds it dead.
  EXPECT_EQ(fornitureEntries(), (QStringList{QStringLiteral(".H501_202302.part-altro"), kStun}));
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
  EXPECT_TRUE(told[0].startsWith(QStringLiteral(
      "Si è verificato un errore nella lettura dei file\rLa fornitura H501_202301 non è stata registrata: "
      "durante la lettura il server dell'archivio dei dati")))
      << told[0].toStdString();
  EXPECT_TRUE(told[0].endsWith(QStringLiteral(
      "ha chiuso il collegamento: è stato arrestato o riavviato, o chi lo gestisce ha chiuso i collegamenti, "
      "e "
      "il server ha annullato quanto era stato scritto; l'archivio è rimasto com'era e la cartella della "
      "fornitura è stata rimossa.\rLeggere di nuovo la fornitura quando il server sarà di nuovo in funzione; "
      "se "
      "il problema si ripete, rivolgersi a chi gestisce il server dell'archivio.")))
      << told[0].toStdString();
  EXPECT_EQ(told[1], kDone);
  EXPECT_EQ(rows(other), QStringLiteral("0 0 0 0 0"));
  EXPECT_EQ(fornitureEntries(), QStringList{});

  archive_.messages.clear();
  EXPECT_EQ(importSupply(), SupplyResult::Imported) << lastError_.toStdString();
  EXPECT_EQ(archive_.messages.texts(), QStringList{kDone});
  EXPECT_EQ(rows(archive_.db()), QStringLiteral("1 2 4 8 4"));
}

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
                         "disco esaurito sul server dell'archivio dei dati (servizio \"archivio\""))
      << told[0].toStdString();
  EXPECT_TRUE(
      told[0].endsWith("far liberare spazio sul disco del server (e riavviare il server, se si è "
                       "arrestato) da chi gestisce il server dell'archivio, poi ripetere l'operazione"))
      << told[0].toStdString();
  EXPECT_EQ(rows(archive_.db()), QStringLiteral("0 0 0 0 0"));
  EXPECT_EQ(fornitureEntries(), QStringList{});
}

}  // namespace
}  // namespace pelorin
