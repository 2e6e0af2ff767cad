/*
 * Tests the two built-in province tables, provinceTable107 and provinceTable112, whose rows hold
 * an abbreviation, a name and an office code. findByAbbreviation and findByOffice return a pointer
 * to a row or nullptr, and name25 gives the name as 25 bytes. The tests fix which abbreviations
 * each variant holds and that an office search takes the first matching row. They also fix the row
 * order of the larger table and require every row of the smaller one to appear in the larger one
 * unchanged.
 */
#include <gtest/gtest.h>

#include "engine/core/register/ProvinceTable.h"

namespace {

using engine::provinceTable107;
using engine::provinceTable112;

TEST(ProvinceTable, SearchByAbbreviation) {
  struct Case {
    std::string_view abbreviation;
    const char* name107;  // nullptr: not found
    const char* name112;
    std::string_view office;
  };
  // The five abbreviations with office CR exist only in the 112 table; FC, MB, a blank and an
  // empty abbreviation are in neither.
  const Case cases[] = {
      {"SP", "LA SPEZIA", "LA SPEZIA", "G3"},
      {"AQ", "L' AQUILA", "L' AQUILA", "N1"},
      {"FO", "FORLI'", "FORLI'", "H3"},
      {"EE", "STATO ESTERO", "STATO ESTERO", "Z1"},
      {"VB", "VERBANO CUSIO OSSOLA", "VERBANO CUSIO OSSOLA", "NP"},
      {"CM", nullptr, "CASALE MONFERRATO", "CR"},
      {"MD", nullptr, "MONDOVI'", "CR"},
      {"CI", nullptr, "CAMERINO", "CR"},
      {"FM", nullptr, "FERMO", "CR"},
      {"LR", nullptr, "LUCERA", "CR"},
      {"FC", nullptr, nullptr, ""},
      {"MB", nullptr, nullptr, ""},
      {"  ", nullptr, nullptr, ""},
      {"", nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    const auto* r107 = provinceTable107().findByAbbreviation(c.abbreviation);
    const auto* r112 = provinceTable112().findByAbbreviation(c.abbreviation);
    // ASSERT ends the test at the first mismatch in presence, before a name could be read through
    // a null pointer.
    ASSERT_EQ(r107 != nullptr, c.name107 != nullptr) << c.abbreviation;
    ASSERT_EQ(r112 != nullptr, c.name112 != nullptr) << c.abbreviation;
    if (r107) {
      EXPECT_EQ(r107->name, c.name107);
    }
    if (r112) {
      EXPECT_EQ(r112->name, c.name112);
      EXPECT_EQ(r112->office, c.office);
      EXPECT_EQ(r112->name25().size(), 25u);
    }
  }
}

TEST(ProvinceTable, SearchByOfficeTakesTheFirstRow) {
  // The eight NP rows share one office; the search returns the first in table order, VB.
  EXPECT_EQ(provinceTable107().findByOffice("NP")->abbreviation, "VB");
  EXPECT_EQ(provinceTable107().findByOffice("C1")->abbreviation, "MI");
  EXPECT_EQ(provinceTable107().findByOffice("W3")->abbreviation, "PL");
  // CR belongs only to rows that the 112 table adds, and CM is the first of them.
  EXPECT_EQ(provinceTable107().findByOffice("CR"), nullptr);
  EXPECT_EQ(provinceTable112().findByOffice("CR")->abbreviation, "CM");
}

TEST(ProvinceTable, SizesAndOrderOfBothVariants) {
  ASSERT_EQ(provinceTable107().size(), 107u);
  ASSERT_EQ(provinceTable112().size(), 112u);
  std::string head, nearAp, nearLe;
  // The extra rows are interleaved with the others rather than appended: CM and MD fall among the
  // first twenty rows, CI and FM follow AP, and LR follows LE. rows[i + j] relies on AP and LE
  // lying at least three and two rows before the end.
  const auto rows = provinceTable112().rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i < 20) head += std::string(rows[i].abbreviation) + " ";
    if (rows[i].abbreviation == "AP")
      for (std::size_t j = 1; j <= 3; ++j) nearAp += rows[i + j].abbreviation;
    if (rows[i].abbreviation == "LE")
      for (std::size_t j = 1; j <= 2; ++j) nearLe += rows[i + j].abbreviation;
  }
  EXPECT_EQ(head, "TO AL AT BI CM CN MD NO VB VC AO MI BG BS CO CR LC LO MN PV ");
  EXPECT_EQ(nearAp, "CIFMMC");
  EXPECT_EQ(nearLe, "LRTA");
  // Every 107 row is in the 112 variant, unchanged.
  int np = 0;
  for (const auto& r : provinceTable107().rows()) {
    const auto* other = provinceTable112().findByAbbreviation(r.abbreviation);
    ASSERT_NE(other, nullptr) << r.abbreviation;
    EXPECT_EQ(other->name, r.name);
    EXPECT_EQ(other->office, r.office);
    EXPECT_LE(r.name.size(), 25u);
    np += r.office == "NP";
  }
  EXPECT_EQ(np, 8);
  // EE closes the 107 table.
  EXPECT_EQ(provinceTable107().rows().back().abbreviation, "EE");
}

}  // namespace
