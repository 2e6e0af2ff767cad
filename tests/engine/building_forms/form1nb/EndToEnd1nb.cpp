// The 1NB forms (building and unit declaration) rendered by the installed
// OrvelPDF after a model's unified form, read back with pdftotext -bbox:
// values at their places (x_pt = x * 72/254, baseline (2950 - y) * 72/254)
// and the page total on every page.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/support/InstalledEngine.h"
#include "engine/support/PdfText.h"
#include "engine/support/RecordBuilder.h"

using pdftext::at;
using pdftext::printedTotal;
using testsupport::RecordBuilder;

namespace {

using Form1nbEndToEnd = enginetest::MakerTest;

// A new building's model: its unified form, then the building form (a 'B'
// record and the record after it) and one unit's declaration form (an 'H'
// record, the record after it and two observation records).
std::vector<std::string> buildingDocument(const char* c, const char* m, int units) {
  std::vector<std::string> recs{
      RecordBuilder().key(c, m, 'A', "001").type('A')
          .at(17, "01022024").at(25, "NC ").at(71, "0").at(72, "0").at(74, "0").at(76, "001")
          .at(91, "001").at(94, "001").at(97, "001").at(100, "001").at(248, "0").at(334, "E2008"),
      RecordBuilder().key(c, m, 'I', "001").type('2')
          .at(24, "ROSSI").at(74, "MARIO").at(124, "ROMA").at(149, "RM").at(159, "M")
          .at(160, "RSSMRA70A01H501U").at(179, "000").at(232, "000000001").at(241, "000001").at(249, "01 "),
      RecordBuilder().key(c, m, 'U', "001").type('3')
          .at(24, "C").at(28, "0012").at(32, "000340000").at(41, "0001").at(45, "VIA ROMA")
          .at(162, "A02"),
      RecordBuilder().key(c, m, 'N', "001").type('9').at(17, "FABBRICATO NUOVO"),
      RecordBuilder().key(c, m, 'M', "001").type('7')
          .at(17, "BIANCHI").at(41, "LUCIA").at(133, "VERDI").at(157, "PAOLO")
          .at(177, "VRDPLA70A01H501X").at(193, "03").at(195, "01234").at(200, "RM"),
      RecordBuilder().key(c, m, 'F', "001").type('B')
          .at(17, "A12").at(24, "001230004").at(67, "1956").at(75, "3").at(81, "012")
          .at(176, "SOFFITTA").at(227, "1"),
      RecordBuilder().key(c, m, 'F', "002").type('Q')
          .at(17, "0").at(18, "1").at(21, "1").at(22, "LEGNO").at(256, "1").at(257, "PAESAGGISTICO"),
  };
  for (int u = 0; u < units; ++u) {
    using testsupport::threeDigits;
    recs.push_back(RecordBuilder().key(c, m, 'F', threeDigits(3 + 4 * u)).type('H')
                       .at(17, "B  0012").at(24, "000340000").at(33, "0001").at(97, "1975")
                       .at(105, "0").at(106, "00005").at(249, "1").at(261, "PANNELLI").at(295, "1"));
    recs.push_back(
        RecordBuilder().key(c, m, 'F', threeDigits(4 + 4 * u)).type('Q').at(44, "1").at(198, "ABITAZIONE CIVILE"));
    recs.push_back(
        RecordBuilder().key(c, m, 'F', threeDigits(5 + 4 * u)).type('L').at(17, "VALORE CONGRUO CON LA ZONA"));
    recs.push_back(RecordBuilder().key(c, m, 'F', threeDigits(6 + 4 * u)).type('L').at(17, "SECONDA PARTE"));
  }
  return recs;
}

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
