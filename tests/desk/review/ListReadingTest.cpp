// The lists of a large supply: rows are read as the view asks for them, the row of a
// record is found by asking the archive, and the window is read again only after
// the archive changed; the same on both archives.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/review/PackagesModel.h"
#include "desk/core/review/UnitSearch.h"
#include "support/ReviewSupplies.h"

namespace pelorin::test {
namespace {

class ListReading : public LargeSupplyOnBoth {
 protected:
  // Every row of a list, read to its end.
  static QList<qint64> allKeys(QSqlTableModel* model, const QString& key) {
    while (model->canFetchMore()) model->fetchMore();
    QList<qint64> keys;
    for (int r = 0; r < model->rowCount(); ++r) keys << model->record(r).value(key).toLongLong();
    return keys;
  }
  // A list of `rows` rows not yet read to its end. The server's driver tells a list its
  // length at once (the count the list asks for), the file's is learnt as the view reads
  // on; the rows come a page at a time on both.
  bool readSoFar(QSqlTableModel* list, int rows) const {
    return t.onServer() ? list->rowCount() == rows : list->rowCount() < rows;
  }
  // A write by another program that does not wait for the archive.
  bool anotherProgramWrites() {
    QSqlDatabase second = t.secondConnection();
    QSqlQuery q(second);
    if (t.onServer()) q.exec("SET lock_timeout = 1");
    return q.exec("update ORVEL set DESCRIZIONE = 'y' where ID_ORVEL = 1");
  }
};

TEST_P(ListReading, ListsAndResultsReadOnlyTheirFirstRows) {
  PackagesModel m(t.context());
  ASSERT_TRUE(m.setCurrentSupply(supply));
  EXPECT_TRUE(readSoFar(m.units(), kUnits));
  EXPECT_TRUE(readSoFar(m.documents(), kUnits));
  // A unit's row in the list holds the fields the list shows, its key and its link.
  EXPECT_EQ(m.units()->record().count(), 11);
  EXPECT_EQ(m.units()->record(0).value("ID_PACCHETTO").toLongLong(), supply);
  ASSERT_TRUE(m.search(referenceSearch({}, false, 0)));
  EXPECT_TRUE(readSoFar(m.results(), kUnits + 1));

  // The results come in protocol order, then by unit, as the list shows them.
  while (m.results()->canFetchMore()) m.results()->fetchMore();
  ASSERT_EQ(m.results()->rowCount(), kUnits + 1);
  for (int r = 1; r < m.results()->rowCount(); ++r) {
    const QSqlRecord a = m.results()->record(r - 1), b = m.results()->record(r);
    const auto key = [](const QSqlRecord& x) {
      return std::pair(x.value("PROTOCOLLO").toString(), x.value("ID_IMMOBILE").toLongLong());
    };
    ASSERT_LE(key(a), key(b)) << r;
  }
}

TEST_P(ListReading, RowOfARecordIsItsPlaceInTheListsOrder) {
  PackagesModel m(t.context());
  ASSERT_TRUE(m.setCurrentSupply(supply));
  // The place the archive gives is the place the list shows, ties included.
  PackagesModel full(t.context());
  ASSERT_TRUE(full.setCurrentSupply(supply));
  const QList<qint64> units = allKeys(full.units(), "ID_UIU");
  const QList<qint64> documents = allKeys(full.documents(), "ID_ORVEL");
  ASSERT_EQ(units.size(), kUnits);
  for (int row : {kUnits - 1, 0, 300, 299, 777}) {
    EXPECT_EQ(m.unitRow(units.at(row)), row);
    EXPECT_EQ(m.unitId(row), units.at(row));
    EXPECT_EQ(m.documentRow(documents.at(row)), row);
    EXPECT_EQ(m.documentId(row), documents.at(row));
  }
  const qint64 elsewhere = t.value("select ID_UIU from UIU where ID_PACCHETTO = ?", {other}).toLongLong();
  EXPECT_EQ(m.unitRow(elsewhere), -1);
  EXPECT_EQ(m.supplyRow(supply), 1);
}

TEST_P(ListReading, AnAddedRowComesAfterTheWholeList) {
  PackagesModel m(t.context());
  ASSERT_TRUE(m.setCurrentSupply(supply));
  const int row = m.edits().addRow(m.units());
  ASSERT_EQ(row, kUnits);
  m.units()->setData(m.units()->index(row, m.units()->fieldIndex("ID_IMMOBILE")), 5000);
  ASSERT_TRUE(m.edits().postEdits());
  EXPECT_EQ(t.value("select ID_PACCHETTO from UIU where ID_IMMOBILE = 5000").toLongLong(), supply);
  EXPECT_EQ(allKeys(m.units(), "ID_UIU").size(), kUnits + 1);
}

// The server's mark moves with every write on the server, of its other databases too
// (the tests' own run beside this one): there a window may read again when nothing of
// the archive changed, never stay unread after a change.
TEST_P(ListReading, WindowReadsAgainOnlyAfterAChange) {
  const auto unchanged = [this](PackagesModel& m) { return !m.reloadIfChanged() || t.onServer(); };
  PackagesModel m(t.context());
  EXPECT_TRUE(unchanged(m));
  ASSERT_TRUE(m.setCurrentSupply(supply));
  EXPECT_TRUE(unchanged(m));
  EXPECT_EQ(m.currentSupply(), supply);
  t.exec("update ORVEL set DESCRIZIONE = 'x' where ID_ORVEL = 1");
  EXPECT_TRUE(m.reloadIfChanged());
  EXPECT_EQ(m.currentSupply(), supply);
  EXPECT_TRUE(unchanged(m));

  // A write through another connection counts too; the window lets go of the
  // archive while it is away, so that such writes can happen.
  m.endReading();
  EXPECT_TRUE(QSqlQuery(t.secondConnection()).exec("update ORVEL set DESCRIZIONE = 'y' where ID_ORVEL = 1"));
  EXPECT_TRUE(m.reloadIfChanged());
}

TEST_P(ListReading, ARolledBackTransactionLosesNoRows) {
  PackagesModel m(t.context());
  ASSERT_TRUE(m.setCurrentSupply(supply));
  ASSERT_TRUE(readSoFar(m.units(), kUnits));
  // As the outcome dialog does on "Annulla": a transaction that writes, then is rolled back.
  QSqlDatabase db = t.context().db;
  {
    ArchiveTransaction annulled(db);
    ASSERT_TRUE(annulled.begin());
    ASSERT_TRUE(QSqlQuery(db).exec("update UIU set FOGLIO = '0013'"));
  }
  const QList<qint64> keys = allKeys(m.units(), "ID_UIU");
  ASSERT_EQ(keys.size(), kUnits);
  EXPECT_EQ(m.units()->record(kUnits - 1).value("ID_IMMOBILE").toInt(), kUnits - 1);
  // Another program can write while the list is on screen, not read to its end.
  ASSERT_TRUE(m.setCurrentSupply(supply));
  EXPECT_TRUE(anotherProgramWrites());
  EXPECT_EQ(m.units()->record(10).value("ID_IMMOBILE").toInt(), 10);
}

// The results of a search hold no statement while on screen: another program can
// write, and a result far down is still read, by its page, with the typed values.
TEST_P(ListReading, SearchResultsLetOtherProgramsWrite) {
  PackagesModel m(t.context());
  ASSERT_TRUE(m.search(referenceSearch({"", 12, 0, 0, 0}, true, supply)));
  ASSERT_TRUE(readSoFar(m.results(), kUnits));
  EXPECT_TRUE(anotherProgramWrites());
  while (m.results()->canFetchMore()) m.results()->fetchMore();
  ASSERT_EQ(m.results()->rowCount(), kUnits);
  EXPECT_EQ(m.results()->record(kUnits - 1).value("ID_PACCHETTO").toLongLong(), supply);
}

INSTANTIATE_TEST_SUITE_P(Archives, ListReading, archiveKinds(), archiveKindName);

}  // namespace
}  // namespace pelorin::test
