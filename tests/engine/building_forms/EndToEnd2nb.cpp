// The 2NB forms rendered by the installed OrvelPDF after a model's unified
// form, read back with pdftotext -bbox: values at their places (x_pt =
// x * 72/254, baseline (2950 - y) * 72/254) and the page total on every page.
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
using testsupport::companyDocument;
using testsupport::RecordBuilder;

namespace {

class Form2nbEndToEnd : public enginetest::MakerTest {
 protected:
  Form2nbEndToEnd() : MakerTest("UF_KEEP_CALLS") {}  // kept for a look at the PDF
};

TEST_F(Form2nbEndToEnd, CompanySiteAndBuildingBodyFormsFollowTheUnifiedForm) {
  const auto pages = render("A0000931.dat", companyDocument("931", "001", 1));
  ASSERT_EQ(pages.size(), 4u);
  for (std::size_t p = 0; p < pages.size(); ++p) EXPECT_EQ(printedTotal(pages[p]), 4) << "page " << p + 1;

  // 2NB part I, page 1.
  EXPECT_TRUE(at(pages, 2, "A12", 280, 2450));
  EXPECT_TRUE(at(pages, 2, "42", 480 + 26, 2450));
  EXPECT_TRUE(at(pages, 2, "123/45", 630 + 52, 2450));
  EXPECT_TRUE(at(pages, 2, "1975", 350, 2200));
  EXPECT_TRUE(at(pages, 2, "STABILIMENTO", 120, 2000));
  EXPECT_TRUE(at(pages, 2, "LATERIZI", 120, 1920));
  EXPECT_TRUE(at(pages, 2, "X", 137, 1522));
  EXPECT_TRUE(at(pages, 2, "5", 713, 1460));
  EXPECT_TRUE(at(pages, 2, "PRATO", 1230, 2000));
  EXPECT_TRUE(at(pages, 2, "1.234", 1830 + 26, 1020));
  // 2NB part I, page 2.
  EXPECT_TRUE(at(pages, 3, "12.345,6", 1000 + 52, 810));
  EXPECT_TRUE(at(pages, 3, "12.345,6", 450 + 52, 605));
  EXPECT_TRUE(at(pages, 3, "0,0200", 790, 605));
  EXPECT_TRUE(at(pages, 3, "123,45", 1550 + 143, 605));
  EXPECT_TRUE(at(pages, 3, "CAPANNON", 250, 2257));
  EXPECT_TRUE(at(pages, 3, "1.500", 1150 + 26, 2257));
  EXPECT_TRUE(at(pages, 3, "12.345", 1650 + 52, 2257));
  // 2NB part II.
  EXPECT_TRUE(at(pages, 4, "12", 110 + 39, 2400));
  EXPECT_TRUE(at(pages, 4, "42", 400 + 26, 2130));
  EXPECT_TRUE(at(pages, 4, "MAGAZZINO", 110, 1900));
  EXPECT_TRUE(at(pages, 4, "X", 1082, 2432));
  EXPECT_TRUE(at(pages, 4, "LATEROCEMENTO", 1510, 1800));
  EXPECT_TRUE(at(pages, 4, "3", 1870 + 26, 1050));
  EXPECT_TRUE(at(pages, 4, "NOTE", 105, 1000));
  EXPECT_TRUE(at(pages, 4, "RISCALDAMENTO", 105, 1500));
}

TEST_F(Form2nbEndToEnd, PageTotalCountsEveryBuildingBody) {
  const auto pages = render("A0000932.dat", companyDocument("932", "001", 3));
  ASSERT_EQ(pages.size(), 6u);
  for (std::size_t p = 0; p < pages.size(); ++p) EXPECT_EQ(printedTotal(pages[p]), 6) << "page " << p + 1;
  for (int p = 4; p <= 6; ++p) EXPECT_TRUE(at(pages, p, "MAGAZZINO", 110, 1900));
}

// Each group takes its records by position: a building body's two records of
// type 'P' print no form of their own, and an 'H' group after the 2NB groups
// none at all; the footers' total stays the pages printed.
TEST_F(Form2nbEndToEnd, RecordsTakenByTheirGroupAddNoPage) {
  auto recs = companyDocument("933", "001", 1);
  recs[recs.size() - 2][16] = 'P';
  recs[recs.size() - 1][16] = 'P';
  recs.push_back(RecordBuilder().key("933", "001", 'H', "001").type('H').at(17, "   0012"));
  recs.push_back(RecordBuilder().key("933", "001", 'H', "002").type('O'));
  const auto pages = render("A0000933.dat", recs);
  ASSERT_EQ(pages.size(), 4u);
  for (std::size_t p = 0; p < pages.size(); ++p) EXPECT_EQ(printedTotal(pages[p]), 4) << "page " << p + 1;
  EXPECT_TRUE(at(pages, 4, "MAGAZZINO", 110, 1900));
}

}  // namespace
