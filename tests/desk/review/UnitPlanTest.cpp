// The unit detail, the plan files and the plan printed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSqlRecord>

#include <cerrno>
#include <optional>

#include "desk/core/context/SystemErrorText.h"
#include "desk/core/review/Attachments.h"
#include "desk/core/review/PlanFiles.h"
#include "desk/core/review/UnitDetail.h"
#include "support/FileSizeLimit.h"
#include "support/ReviewSupplies.h"
#include "support/SmallDisk.h"

namespace pelorin::test {
namespace {

TEST(UnitDetail, TextsOfTheUnit) {
  // Each pair is a category and its expected unit text. "D01", an empty category and lowercase
  // "a02" give no unit, so the match depends on case.
  const QList<QPair<QString, QString>> units{
      {"A02", "vani"}, {"B01", "metri cubi"}, {"C06", "metri quadri"}, {"D01", ""}, {"", ""}, {"a02", ""}};
  for (const auto& [cat, unit] : units) EXPECT_EQ(consistencyUnit(cat), unit) << cat.toStdString();
  // specialPartText maps "A" and "0" to their texts and an empty value to an empty string.
  EXPECT_EQ(specialPartText("A"), "Bene comune non censibile");
  EXPECT_EQ(specialPartText("0"), "Bene comune censibile");
  EXPECT_EQ(specialPartText(""), "");
  // Dots group thousands and a comma marks the decimals, with as many decimals as asked: 1234.5
  // with 3 gives "€ 1.234,500". A null QVariant gives an empty string.
  EXPECT_EQ(formatEuro(1234.5, 3), "€ 1.234,500");
  EXPECT_EQ(formatEuro(QVariant(), 2), "");
  // One decimal is kept, so 12345.25 is shown as "12.345,3".
  EXPECT_EQ(formatConsistency(12345.25), "12.345,3");
}

class UnitDetailOnBoth : public ::testing::TestWithParam<ArchiveKind> {};

TEST_P(UnitDetailOnBoth, PolygonsAndSheetsOfTheUnitInEverySupply) {
  TestArchive t(GetParam());
  ASSERT_TRUE(t.ok()) << t.error().toStdString();
  const qint64 s1 = addSupply(t, "H501_202311", 2023, 11);
  const qint64 s2 = addSupply(t, "H501_202312", 2023, 12);
  const qint64 unit = addUnit(t, s2, "P00000001", 5, {{"CATEGORIA", "A02"}});
  // Inserts one polygon row for a supply, protocol, unit id and polygon number.
  auto dm = [&](qint64 s, const char* prot, int id, int prog) {
    t.exec(
        "insert into DM (ID_PACCHETTO, PROTOCOLLO, ID_IMMOBILE, PROG_POLIGONO, AMBIENTE) values (?, ?, ?, ?, "
        "'VANO')",
        {s, prot, id, prog});
  };
  // Only protocol P00000001 with unit id 5 belongs to the unit, in either supply (progs 2 and 1).
  // Prog 3 has id 6 and prog 4 has protocol P00000002, so both stay out.
  dm(s2, "P00000001", 5, 2);
  dm(s1, "P00000001", 5, 1);
  dm(s2, "P00000001", 6, 3);
  dm(s2, "P00000002", 5, 4);
  // Two sheets of the unit are inserted out of order, with the later supply's sheet first.
  t.exec(
      "insert into SC (ID_PACCHETTO, PROTOCOLLO, ID_IMMOBILE, NOME_FILE_PLAN, NUM_SCHEDA) values "
      "(?, 'P00000001', 5, 'PLAN_B', 2), (?, 'P00000001', 5, 'PLAN_A', 1)",
      {s2, s1});
  UnitDetail d(t.db());
  ASSERT_TRUE(d.open(unit));
  // Polygons come sorted by PROG_POLIGONO, so 1 comes before 2 even though 2 was inserted first.
  ASSERT_EQ(d.polygons()->rowCount(), 2);
  EXPECT_EQ(d.polygons()->record(0).value("PROG_POLIGONO").toInt(), 1);
  EXPECT_EQ(d.polygons()->record(1).value("PROG_POLIGONO").toInt(), 2);
  // Sheets come in NUM_SCHEDA order, so row 0 is PLAN_A (number 1) and row 1 carries number 2.
  ASSERT_EQ(d.sheets()->rowCount(), 2);
  EXPECT_EQ(d.sheetName(0), "PLAN_A");
  EXPECT_EQ(d.sheetNumber(1), 2);
}

INSTANTIATE_TEST_SUITE_P(Archives, UnitDetailOnBoth, archiveKinds(), archiveKindName);

TEST_F(Plans, SheetFileAndViewerCopy) {
  // The plan path is the sheet name with the number as a three-digit extension, inside the
  // supply's PL/TIFF folder.
  const QString plan = writePlan("abc123.003", 400);
  EXPECT_EQ(planFilePath(supply, "abc123", 3), plan);
  EXPECT_EQ(planFilePath(supply, "ABC123", 3), plan);  // the name's case does not matter
  // The path is built even when no file exists there: sheet 12 gives the extension ".012".
  EXPECT_EQ(planFilePath(supply, "abc123", 12), supply + "/PL/TIFF/abc123.012");
  // A name with a parent step, a slash, a backslash, or an empty name gives an empty path, so no
  // path can leave PL/TIFF.
  for (const QString& bad :
       {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("a\\b"), QString()})
    EXPECT_TRUE(planFilePath(supply, bad, 1).isEmpty()) << bad.toStdString();

  // The copy always goes to temp/planimetria.tif in the program folder, taking the place of any
  // earlier copy.
  const QString copy = preparePlanCopy(t.context().paths, supply, "abc123", 3).path;
  EXPECT_EQ(copy, QDir(t.programFolder()).filePath("temp/planimetria.tif"));
  EXPECT_TRUE(QFile::exists(copy));
  // Another unit's plan is missing: the earlier copy must not be shown for it, and a
  // missing plan is no fault (the viewer opens empty).
  const PlanCopy missing = preparePlanCopy(t.context().paths, supply, "missing", 1);
  EXPECT_TRUE(missing.path.isEmpty());
  EXPECT_FALSE(missing.failed());
  // A missing plan also deletes the earlier copy, so the viewer cannot show another unit's plan.
  EXPECT_FALSE(QFile::exists(copy));
  // A name that climbs out of the folder gives no copy and no failure path.
  EXPECT_TRUE(preparePlanCopy(t.context().paths, supply, "../../../etc/passwd", 1).path.isEmpty());
}

// A plan file that is there but cannot be read is no missing plan: no copy (the earlier
// one gone too), and the clerk reads which file and why.
TEST_F(Plans, APlanThatCannotBeReadIsToldWithItsCause) {
  const QString tiff = supply + "/PL/TIFF/";
  // A folder named like sheet 1 makes the read fail with EISDIR.
  ASSERT_TRUE(QDir().mkdir(tiff + "folder.001"));
  // A link pointing to itself makes the read fail with ELOOP.
  ASSERT_TRUE(QFile::link(tiff + "loop.001", tiff + "loop.001"));
  // A link to a file that does not exist makes the read fail with ENOENT.
  ASSERT_TRUE(QFile::link(tiff + "gone.tif", tiff + "dangling.001"));
  const struct {
    const char* name;
    int cause;
  } cases[] = {{"folder", EISDIR}, {"loop", ELOOP}, {"dangling", ENOENT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case first shows a readable plan, so the final check proves the failure also removes
    // that earlier copy.
    writePlan("shown.001", 100);
    ASSERT_FALSE(preparePlanCopy(t.context().paths, supply, "shown", 1).path.isEmpty());
    const PlanCopy copy = preparePlanCopy(t.context().paths, supply, c.name, 1);
    EXPECT_TRUE(copy.path.isEmpty());
    // error carries the errno, and failure carries the whole message, whose path is the TIFF
    // folder, the name and ".001".
    EXPECT_EQ(copy.error, c.cause);
    EXPECT_EQ(copy.failure.toStdString(),
              QStringLiteral("Impossibile visualizzare la planimetria.\rIl file %1%2.001 della fornitura "
                             "non può essere letto: %3. Controllare che il file sia accessibile; se il "
                             "problema si ripete, chiamare l'assistenza.")
                  .arg(tiff, c.name, systemErrorText(c.cause))
                  .toStdString());
    EXPECT_FALSE(QFileInfo::exists(planCopyPath(t.context().paths)));
  }
}

// A copy the disk refuses is never shown cut short: no copy, and the system's error for
// the clerk's message. A file that may not grow as large, a file where the folder goes, a
// disk full.
TEST_F(Plans, ACopyTheDiskRefusesGivesTheCause) {
  writePlan("abc123.003", 400);
  const QString temp = t.context().paths.temp();
  for (const int cause : {EFBIG, EEXIST, ENOSPC}) {
    SCOPED_TRACE(cause);
    // Each case starts with no temp folder, so the blocker and the small disk act on a fresh path.
    QDir(temp).removeRecursively();
    int error = 0;
    {
      std::optional<SmallDisk> full;
      std::optional<FileSizeLimit> limit;
      if (cause == ENOSPC) {
        // A 16 KiB disk at the temp path is filled so that no bytes are left free, and any copy
        // then fails with ENOSPC.
        full.emplace(temp, 16 * 1024);
        if (!full->ok()) GTEST_SKIP() << full->why().toStdString();
        ASSERT_TRUE(full->fillLeaving("riempimento", 0));
      } else if (cause == EFBIG) {
        // A limit of 16 bytes per file makes the copy fail with EFBIG.
        ASSERT_TRUE(limit.emplace(16).ok());
      } else {
        // With the temp folder removed above, opening for writing creates a plain file in its
        // place, giving EEXIST.
        QFile blocker(temp);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
      }
      const PlanCopy refused = preparePlanCopy(t.context().paths, supply, "abc123", 3);
      EXPECT_TRUE(refused.path.isEmpty());
      EXPECT_FALSE(QFileInfo::exists(planCopyPath(t.context().paths)));
      error = refused.error;
      // The message comes from viewCopyFailureText for "la planimetria" and the case's cause.
      EXPECT_EQ(refused.failure,
                viewCopyFailureText(t.context().paths, QStringLiteral("la planimetria"), cause));
    }
    // The errno is checked after the block, once the small disk and the limit are released.
    EXPECT_EQ(error, cause);
    // In the EEXIST case this removes the blocking file. The retry then copies with error 0.
    QFile::remove(temp);
    const PlanCopy copied = preparePlanCopy(t.context().paths, supply, "abc123", 3);
    EXPECT_FALSE(copied.path.isEmpty());
    EXPECT_EQ(copied.error, 0);
  }
}

TEST(PlanPrint, FittedOrRealSizeCentred) {
  // Each case gives an image size, its dpi (used for both axes), the paper in printer dots, the
  // printer dpi, and whether to fit. The expected value is the centred rectangle in dots.
  struct Case {
    QSize image;
    double dpi;
    QSizeF paper;
    double printerDpi;
    bool fit;
    QRectF expected;
  };
  // When fitting, the scale is the smaller of paper over image on each axis. 1000x2000 on
  // 2000x2000 scales by min(2, 1) = 1, so x = 500. 4000x1000 on 2000x3000 scales by 0.5 to
  // 2000x500, so y = (3000 - 500) / 2 = 1250.
  const QList<Case> cases{
      {{1000, 2000}, 200, {2000, 2000}, 600, true, {500, 0, 1000, 2000}},
      {{4000, 1000}, 200, {2000, 3000}, 600, true, {0, 1250, 2000, 500}},
      {{2000, 1000}, 200, {7000, 9900}, 600, false, {500, 3450, 6000, 3000}},
      {{2000, 1000}, 0, {7000, 9900}, 600, false, {500, 3450, 6000, 3000}},  // no resolution: 200 dpi
      {{4000, 4000}, 100, {4960, 7016}, 600, false, {-9520, -8492, 24000, 24000}},
  };
  // At real size, 2000x1000 at 200 dpi is 10x5 inches, or 6000x3000 at 600, centred at (500,
  // 3450). 4000 at 100 dpi is 24000 dots, larger than the paper, so the offsets go negative: (4960
  // - 24000) / 2 = -9520.
  for (const Case& c : cases)
    EXPECT_EQ(planPrintRect(c.image, c.dpi, c.dpi, c.paper, c.printerDpi, c.fit), c.expected);
}

}  // namespace
}  // namespace pelorin::test
