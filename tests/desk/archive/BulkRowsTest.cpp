// The archive's bulk writer on both archives: rows with their leading values, edited
// until sent, other statements run between them; a row the archive refuses told with its
// cause, nothing of the transaction left.

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/BulkRows.h"
#include "support/TestArchive.h"

namespace pelorin::test {
namespace {

const QString kConstraint = QStringLiteral("dati non ammessi dall'archivio (valore doppio o mancante)");

// The rows `sql` gives, each as its values joined by '|', a null as <null>.
QStringList rowsOf(const QSqlDatabase& db, const QString& sql) {
  QSqlQuery q(db);
  QStringList rows;
  if (!q.exec(sql)) return {QStringLiteral("? ") + q.lastError().text()};
  while (q.next()) {
    QStringList values;
    for (int i = 0; i < q.record().count(); ++i)
      values << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
    rows << values.join(u'|');
  }
  return rows;
}

class BulkRowsOnBoth : public ::testing::TestWithParam<ArchiveKind> {
 protected:
  void SetUp() override { ASSERT_TRUE(t.ok()) << t.error().toStdString(); }

  TestArchive t{GetParam()};
};

TEST_P(BulkRowsOnBoth, RowsLandWithTheirLeadingValuesAndTheirEditsWhateverRunsBetween) {
  ArchiveTransaction transaction(t.db());
  ASSERT_TRUE(transaction.begin()) << transaction.error().text().toStdString();
  BulkRows documents(t.db(), QStringLiteral("ORVEL"),
                     {QStringLiteral("ID_PACCHETTO"), QStringLiteral("PROTOCOLLO"),
                      QStringLiteral("DESCRIZIONE"), QStringLiteral("PATH")},
                     {7}, QStringLiteral("ID_ORVEL"));
  BulkRows towns(t.db(), QStringLiteral("COMUNI"),
                 {QStringLiteral("PROV"), QStringLiteral("CODICE"), QStringLiteral("NOME")},
                 {QStringLiteral("ZZ")});
  ASSERT_TRUE(documents.open());
  ASSERT_TRUE(towns.open());

  // A statement between the rows, as the import's reading and a window painted run them.
  auto between = [&] {
    ArchiveQuery q(t.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM PACCHETTI")))
        << q.lastError().text().toStdString();
    ASSERT_TRUE(q.next());
  };
  qint64 first = 0, second = 0;
  ASSERT_TRUE(documents.add({QStringLiteral("P1"), QStringLiteral("uno"), QStringLiteral("/a")}, first));
  between();
  ASSERT_TRUE(documents.add({QStringLiteral("P2"), QString(), QStringLiteral("/b")}, second));
  ASSERT_TRUE(towns.add({QStringLiteral("Z001"), QStringLiteral("Roma")}));
  between();
  ASSERT_TRUE(towns.add({QStringLiteral("Z002"), QStringLiteral("tab\there, a line\nand \\ too")}));
  ASSERT_TRUE(
      documents.edit(first, {QStringLiteral("P1"), QStringLiteral("uno bis"), QStringLiteral("/a2")}));
  ASSERT_TRUE(documents.edit(second, {QStringLiteral("p2"), QStringLiteral("due"), QString()}));
  // A mark that names no row is refused, never taken as done.
  EXPECT_FALSE(documents.edit(first + second + 100, {QStringLiteral("P3"), QString(), QString()}));
  between();
  ASSERT_TRUE(documents.send());
  ASSERT_TRUE(towns.send());
  ASSERT_TRUE(towns.send()) << "nothing held, nothing sent";
  ASSERT_EQ(transaction.commit(), ArchiveWrite::Done) << transaction.error().text().toStdString();

  EXPECT_EQ(rowsOf(t.db(), QStringLiteral("SELECT ID_PACCHETTO, PROTOCOLLO, DESCRIZIONE, PATH FROM ORVEL "
                                          "ORDER BY ID_ORVEL")),
            (QStringList{QStringLiteral("7|P1|uno bis|/a2"), QStringLiteral("7|p2|due|<null>")}));
  EXPECT_EQ(rowsOf(t.db(),
                   QStringLiteral("SELECT CODICE, NOME, CAP FROM COMUNI WHERE PROV = 'ZZ' ORDER BY CODICE")),
            (QStringList{QStringLiteral("Z001|Roma|<null>"),
                         QStringLiteral("Z002|tab\there, a line\nand \\ too|<null>")}));
}

// Refused when written (the file) or when sent (a server): the first failure is the one told,
// with the archive's cause; the transaction taken back leaves nothing.
TEST_P(BulkRowsOnBoth, ARowTheArchiveRefusesIsToldWithItsCause) {
  ASSERT_TRUE(t.exec(QStringLiteral("INSERT INTO COMUNI (ID, CODICE) VALUES (900, 'Z900')")));
  const int towns = t.count(QStringLiteral("COMUNI"));
  const struct {
    const char* what;
    const char* table;
    QStringList columns;
    QList<QVariantList> rows;
  } cases[] = {
      {"a key given twice", "COMUNI", {"ID", "CODICE"}, {{901, "Z901"}, {900, "Z902"}, {902, "Z903"}}},
      {"a date the check refuses",
       "PACCHETTI",
       {"STUN", "DOC_DATA_ESTRAZIONE"},
       {{"H501_202401", "2024-01-31"}, {"H501_202402", "2024/02/29"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveTransaction transaction(t.db());
    ASSERT_TRUE(transaction.begin()) << transaction.error().text().toStdString();
    BulkRows rows(t.db(), QString::fromLatin1(c.table), c.columns);
    ASSERT_TRUE(rows.open());
    Outcome outcome;
    for (const QVariantList& row : c.rows)
      if (outcome) outcome = rows.add(row);
    if (outcome) outcome = rows.send();
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("Errore dell'archivio: ")))
        << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.contains(kConstraint)) << outcome.message.toStdString();
  }
  EXPECT_EQ(t.count(QStringLiteral("COMUNI")), towns);
  EXPECT_EQ(t.count(QStringLiteral("PACCHETTI")), 0);
}

INSTANTIATE_TEST_SUITE_P(Archives, BulkRowsOnBoth, archiveKinds(), archiveKindName);

}  // namespace
}  // namespace pelorin::test
