/*
 * Checks the table repair of the archive. It confirms that the tables offered come back in sorted
 * order while the archive stays closed, and how RepairSelection moves rows between the available
 * list and the list to repair and which row it reselects. It also runs a real repair of a table
 * whose index page was overwritten on disk. A second connection holding a write transaction shows
 * the busy archive named in the repair's message, and the next repair succeeding once that
 * transaction ends.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>

#include "desk/core/archive/Archive.h"
#include "desk/core/archive/SchemaScript.h"
#include "desk/core/archive/whole/TableRepair.h"
#include "support/TestArchive.h"

using pelorin::RepairSelection;
using pelorin::TableRepair;
using pelorin::test::TestArchive;

namespace {

// Collects the label repairLabel gives for each table the repair reports, ignoring the number
// passed with it.
struct Progress : pelorin::RepairProgress {
  QStringList labels;
  void progress(const QString& table, int) override { labels << pelorin::repairLabel(table); }
};

// Overwrites one leaf page of an index, as a failing disk would.
void spoilIndex(TestArchive& t, const QString& index) {
  QSqlQuery q(t.db());
  // dbstat lists the pages of each table and index. Taking the second leaf in page order needs the
  // index to span at least two leaves, which the assertion below demands of the caller's data.
  q.prepare("SELECT pageno FROM dbstat WHERE name=? AND pagetype='leaf' ORDER BY pageno");
  q.addBindValue(index);
  ASSERT_TRUE(q.exec());
  ASSERT_TRUE(q.next() && q.next());
  const int page = q.value(0).toInt();
  q.finish();
  // The archive is closed before its file is written, so no open connection touches the page
  // meanwhile.
  t.archive().close();
  QFile f(t.context().paths.archiveFile());
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  // Pages count from 1 and are taken as 4096 bytes each: page 3 starts at byte 8192.
  ASSERT_TRUE(f.seek(qint64(page - 1) * 4096));
  f.write(QByteArray(4096, '\xA5'));
}

}  // namespace

TEST(TableRepair, ListsTheArchiveTablesInOrder) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  t.archive().close();
  TableRepair repair(t.archive());
  QStringList expected = pelorin::archiveTableNames();
  // tables() must match the schema's table names once sorted.
  expected.sort();
  EXPECT_EQ(repair.tables(), expected);
  EXPECT_FALSE(t.archive().isOpen());  // the dialog keeps the archive disconnected
}

TEST(TableRepair, MovesArriveBottomRowFirstAndGoBackInOrder) {
  RepairSelection s;
  s.setAvailable({"UIU", "COMUNI", "ORVEL", "DM", "PACCHETTI"});
  ASSERT_EQ(s.available(), QStringList({"COMUNI", "DM", "ORVEL", "PACCHETTI", "UIU"}));
  // Moving rows 1 to 3 returns 1, the row to select next in the two rows left (UIU). The moved
  // names enter toRepair from the bottom row up.
  EXPECT_EQ(s.include({1, 2, 3}), 1);
  EXPECT_EQ(s.toRepair(), QStringList({"PACCHETTI", "ORVEL", "DM"}));
  EXPECT_EQ(s.available(), QStringList({"COMUNI", "UIU"}));
  // Emptying the list to repair returns -1, no row, and every name goes back into available in
  // sorted order.
  EXPECT_EQ(s.exclude({0, 1, 2}), -1);
  EXPECT_EQ(s.available(), QStringList({"COMUNI", "DM", "ORVEL", "PACCHETTI", "UIU"}));
  EXPECT_EQ(s.include({4}), 3);  // past the end: the last row
  s.includeAll();
  // includeAll appends what was available, in its order, after UIU, which was already moved.
  EXPECT_EQ(s.toRepair(), QStringList({"UIU", "COMUNI", "DM", "ORVEL", "PACCHETTI"}));
  EXPECT_TRUE(s.available().isEmpty());
  s.excludeAll();
  EXPECT_TRUE(s.toRepair().isEmpty());
  // With three rows, -1 becomes row 0; with no rows there is no row to select.
  EXPECT_EQ(RepairSelection::reselectRow(-1, 3), 0);
  EXPECT_EQ(RepairSelection::reselectRow(0, 0), -1);
}

TEST(TableRepair, DamagedTableIsRepairedAndABusyArchiveLogsTheFailure) {
  TestArchive t;
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  t.addDocuments(600);
  spoilIndex(t, "idx_md_ORVEL");
  // A short busy timeout lets the later repair give up quickly while another connection holds the
  // write lock.
  t.archive().setBusyTimeout(50);
  ASSERT_TRUE(t.archive().open().ok);
  ASSERT_EQ(pelorin::checkTable(t.db(), "ORVEL").state, pelorin::TableState::Damaged);
  t.archive().close();

  TableRepair repair(t.archive());
  Progress progress;
  EXPECT_EQ(repair.repair("ORVEL", &progress), "Tabella ORVEL: Riparata.");
  EXPECT_EQ(progress.labels.first(), " Riparazione Tabella ORVEL...");
  // The repair leaves the archive closed, so it is reopened to check the table and that all 600
  // rows survived.
  EXPECT_FALSE(t.archive().isOpen());
  ASSERT_TRUE(t.archive().open().ok);
  EXPECT_EQ(pelorin::checkTable(t.db(), "ORVEL").state, pelorin::TableState::Sound);
  EXPECT_EQ(t.count("ORVEL"), 600);
  t.archive().close();

  // Another program writing: the repair cannot have the archive, the next one goes on.
  pelorin::Archive other(t.context().paths.archiveFile());
  ASSERT_TRUE(other.open().ok);
  QSqlQuery hold(other.database());
  // BEGIN IMMEDIATE takes the write lock at once, so the repair of UIU cannot get the archive.
  ASSERT_TRUE(hold.exec("BEGIN IMMEDIATE"));
  EXPECT_EQ(
      repair.repair("UIU", nullptr),
      QString::fromUtf8("Tabella UIU: Errore durante la riparazione.\nL'archivio dei dati è in uso da un "
                        "altro programma.\nRiprovare più tardi."));
  // Once the other transaction is rolled back, the same TableRepair succeeds, so one failure does
  // not block later repairs.
  QSqlQuery(other.database()).exec("ROLLBACK");
  EXPECT_EQ(repair.repair("UIU", nullptr), "Tabella UIU: Riparata.");
}
