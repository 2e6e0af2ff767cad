// The lists of a large supply: rows are read as the view asks for them, the row of a
// record is found by asking the archive, and the window is read again only after
// the archive changed.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/review/PackagesModel.h"
#include "desk/core/review/UnitSearch.h"
#include "support/ReviewSupplies.h"

namespace pelorin::test {
namespace {

class ListReading : public LargeSupply {
 protected:
  // Every row of a list, read to its end.
  static QList<qint64> allKeys(QSqlTableModel* model, const QString& key) {
    while (model->canFetchMore()) model->fetchMore();
    QList<qint64> keys;
    for (int r = 0; r < model->rowCount(); ++r) keys << model->record(r).value(key).toLongLong();
    return keys;
  }
  // A write by another program that does not wait for the archive.
  bool anotherProgramWrites() {
    bool written = false;
    {
      QSqlDatabase second = QSqlDatabase::addDatabase("QSQLITE", "second-writer");
      second.setDatabaseName(t.context().paths.archiveFile());
      second.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
      written =
          second.open() && QSqlQuery(second).exec("update ORVEL set DESCRIZIONE = 'y' where ID_ORVEL = 1");
      second.close();
    }
    QSqlDatabase::removeDatabase("second-writer");
    return written;
  }
};

TEST_F(ListReading, ListsAndResultsReadOnlyTheirFirstRows) {
  PackagesModel m(t.context());
  ASSERT_TRUE(m.setCurrentSupply(supply));
  EXPECT_LT(m.units()->rowCount(), kUnits);
  EXPECT_LT(m.documents()->rowCount(), kUnits);
  // A unit's row in the list holds the fields the list shows, its key and its link.
  EXPECT_EQ(m.units()->record().count(), 11);
  EXPECT_EQ(m.units()->record(0).value("ID_PACCHETTO").toLongLong(), supply);
  ASSERT_TRUE(m.search(referenceSearch({}, false, 0)));
  EXPECT_LT(m.results()->rowCount(), kUnits);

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

TEST_F(ListReading, RowOfARecordIsItsPlaceInTheListsOrder) {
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

TEST_F(ListReading, AnAddedRowComesAfterTheWholeList) {
  PackagesModel m(t.context());
  ASSERT_TRUE(m.setCurrentSupply(supply));
  const int row = m.edits().addRow(m.units());
  ASSERT_EQ(row, kUnits);
  m.units()->setData(m.units()->index(row, m.units()->fieldIndex("ID_IMMOBILE")), 5000);
  ASSERT_TRUE(m.edits().postEdits());
  EXPECT_EQ(t.value("select ID_PACCHETTO from UIU where ID_IMMOBILE = 5000").toLongLong(), supply);
  EXPECT_EQ(allKeys(m.units(), "ID_UIU").size(), kUnits + 1);
}

TEST_F(ListReading, WindowReadsAgainOnlyAfterAChange) {
  PackagesModel m(t.context());
  EXPECT_FALSE(m.reloadIfChanged());
  ASSERT_TRUE(m.setCurrentSupply(supply));
  EXPECT_FALSE(m.reloadIfChanged());
  EXPECT_EQ(m.currentSupply(), supply);
  t.exec("update ORVEL set DESCRIZIONE = 'x' where ID_ORVEL = 1");
  EXPECT_TRUE(m.reloadIfChanged());
  EXPECT_EQ(m.currentSupply(), supply);
  EXPECT_FALSE(m.reloadIfChanged());

  // A write through another connection counts too; the window lets go of the
  // archive while it is away, so that such writes can happen.
  m.endReading();
  {
    QSqlDatabase second = QSqlDatabase::addDatabase("QSQLITE", "second-writer");
    second.setDatabaseName(t.context().paths.archiveFile());
    ASSERT_TRUE(second.open());
    EXPECT_TRUE(QSqlQuery(second).exec("update ORVEL set DESCRIZIONE = 'y' where ID_ORVEL = 1"));
    second.close();
  }
  QSqlDatabase::removeDatabase("second-writer");
  EXPECT_TRUE(m.reloadIfChanged());
}

TEST_F(ListReading, ARolledBackTransactionLosesNoRows) {
  PackagesModel m(t.context());
  ASSERT_TRUE(m.setCurrentSupply(supply));
  ASSERT_LT(m.units()->rowCount(), kUnits);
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
TEST_F(ListReading, SearchResultsLetOtherProgramsWrite) {
  PackagesModel m(t.context());
  ASSERT_TRUE(m.search(referenceSearch({"", 12, 0, 0, 0}, true, supply)));
  ASSERT_LT(m.results()->rowCount(), kUnits);
  EXPECT_TRUE(anotherProgramWrites());
  while (m.results()->canFetchMore()) m.results()->fetchMore();
  ASSERT_EQ(m.results()->rowCount(), kUnits);
  EXPECT_EQ(m.results()->record(kUnits - 1).value("ID_PACCHETTO").toLongLong(), supply);
}

}  // namespace
}  // namespace pelorin::test
