#pragma once
// Supplies set up once for the review's tests and for the windows' tests that read
// the same archive.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>

#include "desk/core/archive/ArchiveTransaction.h"
#include "support/ReviewFixture.h"

namespace pelorin::test {

// Two supplies of one area, 11/2023 with one unit and 12/2023 with two; their
// references and addresses differ only as a search should tell them apart. On the
// file, or on both archives (TwoSuppliesOnBoth, a test of the archive's kind).
template <class Base>
class TwoSuppliesOf : public Base {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    s1 = addSupply(t, "H501_202311", 2023, 11, "/forniture/H501_202311", "11/2023");
    s2 = addSupply(t, "H501_202312", 2023, 12, "/forniture/H501_202312", "12/2023");
    u1 = addUnit(t, s1, "P00000001", 1,
                 {{"SEZIONE", "A "},
                  {"FOGLIO", "0012"},
                  {"NUMERO", "00345"},
                  {"TOPONIMO", "VIA"},
                  {"INDIRIZZO", "ROMA 1"},
                  {"RENDITA", 1234.5}});
    u2 = addUnit(t, s2, "P00000002", 2, {{"SEZIONE", "A"}, {"FOGLIO", "12"}, {"INDIRIZZO", "Roma nord"}});
    u3 = addUnit(t, s2, "P00000003", 3, {{"FOGLIO", "0012"}, {"INDIRIZZO", "PIAZZA ROMA"}});
  }
  TestArchive t{archiveOf<Base>()};
  qint64 s1 = 0, s2 = 0, u1 = 0, u2 = 0, u3 = 0;
};
using TwoSupplies = TwoSuppliesOf<::testing::Test>;
using TwoSuppliesOnBoth = TwoSuppliesOf<::testing::TestWithParam<ArchiveKind>>;

// A supply too large to read at once, beside a small older one. On the file, or on both
// archives (LargeSupplyOnBoth).
template <class Base>
class LargeSupplyOf : public Base {
 protected:
  static constexpr int kUnits = 1000;
  void SetUp() override {
    ASSERT_TRUE(t.ok()) << t.error().toStdString();
    other = addSupply(t, "H501_202311", 2023, 11);
    supply = addSupply(t, "H501_202312", 2023, 12);
    addUnit(t, other, "P00000001", 1);
    // Units in reverse order of their number; documents whose protocols repeat.
    const auto protocol = [](int i, int repeat) {
      return QStringLiteral("P%1").arg(i % repeat, 8, 10, QLatin1Char('0'));
    };
    QVariantList units, immobili, documents;
    for (int i = 1; i <= kUnits; ++i) {
      units << protocol(i, 97);
      immobili << kUnits - i;
      documents << protocol(i, 300);
    }
    ArchiveTransaction filling(t.db());
    ASSERT_TRUE(filling.begin());
    QSqlQuery q(t.db());
    ASSERT_TRUE(q.prepare(
        "insert into UIU (ID_PACCHETTO, PROTOCOLLO, ID_IMMOBILE, FOGLIO) values (?, ?, ?, '0012')"));
    q.addBindValue(QVariantList(kUnits, supply));
    q.addBindValue(units);
    q.addBindValue(immobili);
    ASSERT_TRUE(q.execBatch()) << q.lastError().text().toStdString();
    ASSERT_TRUE(q.prepare("insert into ORVEL (ID_PACCHETTO, PROTOCOLLO) values (?, ?)"));
    q.addBindValue(QVariantList(kUnits, supply));
    q.addBindValue(documents);
    ASSERT_TRUE(q.execBatch()) << q.lastError().text().toStdString();
    ASSERT_EQ(filling.commit(), ArchiveWrite::Done);
  }
  TestArchive t{archiveOf<Base>()};
  qint64 other = 0, supply = 0;
};
using LargeSupply = LargeSupplyOf<::testing::Test>;
using LargeSupplyOnBoth = LargeSupplyOf<::testing::TestWithParam<ArchiveKind>>;

// A supply's plan folder, and plan files written into it.
class Plans : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.ok());
    supply = QDir(t.programFolder()).filePath("FORNITURE/H501_202312");
    ASSERT_TRUE(QDir().mkpath(supply + "/PL/TIFF"));
  }
  QString writePlan(const QString& name, int width) {
    QImage img(width, width / 2, QImage::Format_Mono);
    img.fill(1);
    for (int x = 0; x < width; ++x) img.setPixel(x, x / 2, 0);
    img.setDotsPerMeterX(7874);  // 200 dpi
    img.setDotsPerMeterY(7874);
    const QString path = supply + "/PL/TIFF/" + name;
    EXPECT_TRUE(img.save(path, "TIFF"));
    return path;
  }
  TestArchive t;
  QString supply;
};

struct Document {
  qint64 supply, first, doc, fab, uiu;
};

// Supply with two documents; the second has one building and one unit row.
inline Document makeDocument(TestArchive& t) {
  Document d;
  d.supply = addSupply(t, "H501_202312", 2023, 12);
  d.first = addDocument(t, d.supply, "A00000001");
  d.doc = addDocument(t, d.supply, "B00000002", QString(), "DC", "N");
  t.exec("update ORVEL set TIPOCOERENZA = 'C' where ID_ORVEL = ?", {d.doc});
  t.exec("insert into ESITOFAB (ID_ORVEL, FOGLIO, NUMERO) values (?, '12', '345')", {d.doc});
  d.fab = lastId(t, "ESITOFAB", "ID_ESITOFAB");
  t.exec("insert into ESITOUIU (ID_ORVEL, FOGLIO, SUBALTERNO) values (?, '7', '3')", {d.doc});
  d.uiu = lastId(t, "ESITOUIU", "ID_ESITOUIU");
  addUnit(t, d.supply, "B00000002", 1, {{"FOGLIO", "0012"}, {"NUMERO", "00345"}, {"SUBALTERNO", "0003"}});
  return d;
}

}  // namespace pelorin::test
