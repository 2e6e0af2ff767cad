// The 1NB forms (building and unit declaration) rendered by the installed
// OrvelPDF after a model's unified form, read back with pdftotext -bbox:
// values at their places (x_pt = x * 72/254, baseline (2950 - y) * 72/254)
// and the page total on every page.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/SampleDocuments.h"
#include "engine/support/InstalledEngine.h"
#include "engine/support/PdfText.h"
#include "engine/support/RecordBuilder.h"

using pdftext::at;
using pdftext::printedTotal;
using testsupport::buildingDocument;

namespace {

using Form1nbEndToEnd = enginetest::MakerTest;

// Width of a blank in Times-Bold 9, in points.
constexpr double kBlank = 0.25 * 9;

TEST_F(Form1nbEndToEnd, BuildingAndUnitFormsFollowTheUnifiedForm) {
  const auto pages = render("A0000941.dat", buildingDocument("941", "001", 1));
  ASSERT_EQ(pages.size(), 5u);
  for (std::size_t p = 0; p < pages.size(); ++p) EXPECT_EQ(printedTotal(pages[p]), 5) << "page " << p + 1;
  // 1NB part I, page 1.
  EXPECT_TRUE(at(pages, 2, "A12", 280, 2450));
  EXPECT_TRUE(at(pages, 2, "123/4", 640, 2450, 5 * kBlank));
  EXPECT_TRUE(at(pages, 2, "1956", 330, 2200));
  EXPECT_TRUE(at(pages, 2, "X", 682, 1952));
  EXPECT_TRUE(at(pages, 2, "12", 450, 1650, kBlank));
  EXPECT_TRUE(at(pages, 2, "SOFFITTA", 1450, 2050));
  EXPECT_TRUE(at(pages, 2, "X", 1552, 1102));
  // 1NB part I, page 2.
  EXPECT_TRUE(at(pages, 3, "X", 902, 2352));
  EXPECT_TRUE(at(pages, 3, "LEGNO", 480, 2200));
  EXPECT_TRUE(at(pages, 3, "PAESAGGISTICO", 1080, 450));
  // 1NB part II, page 1.
  EXPECT_TRUE(at(pages, 4, "B", 115, 2400));
  EXPECT_TRUE(at(pages, 4, "12", 400, 2400, 2 * kBlank));
  EXPECT_TRUE(at(pages, 4, "1975", 370, 2050));
  EXPECT_TRUE(at(pages, 4, "X", 182, 1802));
  EXPECT_TRUE(at(pages, 4, "5", 550, 1600, 4 * kBlank));
  EXPECT_TRUE(at(pages, 4, "PANNELLI", 1200, 290));
  // 1NB part II, page 2.
  EXPECT_TRUE(at(pages, 5, "X", 592, 2242));
  EXPECT_TRUE(at(pages, 5, "ABITAZIONE", 1080, 2300));
  EXPECT_TRUE(at(pages, 5, "VALORE", 1080, 1950));
  // Slot 4 starts the seventh line after the twelve blanks that end slot 3.
  EXPECT_TRUE(at(pages, 5, "SECONDA", 1080, 1650, 12 * kBlank));
}

TEST_F(Form1nbEndToEnd, PageTotalCountsEveryUnitForm) {
  const auto pages = render("A0000942.dat", buildingDocument("942", "001", 3));
  ASSERT_EQ(pages.size(), 9u);
  for (std::size_t p = 0; p < pages.size(); ++p) EXPECT_EQ(printedTotal(pages[p]), 9) << "page " << p + 1;
  for (int p : {4, 6, 8}) EXPECT_TRUE(at(pages, p, "1975", 370, 2050));
}

}  // namespace
