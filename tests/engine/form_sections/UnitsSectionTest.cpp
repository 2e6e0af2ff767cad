// The units heading and the unit line as the two printers draw them, and the
// parcel and rendita forms: the layouts' differences as rows of tables.
#include "SectionFixture.h"

#include "engine/form_sections/UnitLine.h"
#include "engine/form_sections/UnitsSection.h"

namespace sectiontest {
namespace {

using engine::sections::DrawingStyle;
using engine::sections::kPreviousDocumentStyle;
using engine::sections::kPreviousDocumentUnits;
using engine::sections::kUnifiedFormStyle;
using engine::sections::kUnifiedFormUnits;
using engine::sections::UnitsLayout;

struct Printer {
  const char* name;
  const UnitsLayout& units;
  DrawingStyle style;
};
const Printer kUnified{"unified form", kUnifiedFormUnits, kUnifiedFormStyle};
const Printer kPrevious{"previous documents", kPreviousDocumentUnits, kPreviousDocumentStyle};

class UnitsHeading : public SectionTest {};

// The frame's lines in drawing order, from an empty page's top (row offset 0).
TEST_F(UnitsHeading, FrameLinesFollowEachPrintersLayout) {
  struct Case {
    const Printer& printer;
    int pageOffset;
    std::vector<Line> frame;
  };
  const Case cases[] = {
      // Title band 2150-2050 with its thin line at 2100, side lines down each
      // row; the address headings' row closes at 1950.
      {kUnified,
       0,
       {{1, 100, 2150, 2000, 2150},
        {0, 100, 2050, 2000, 2050},
        {1, 100, 2150, 100, 2050},
        {1, 2000, 2150, 2000, 2050},
        {0, 105, 2100, 2000, 2100},
        {1, 100, 2050, 100, 2000},
        {1, 2000, 2050, 2000, 2000},
        {1, 100, 1960, 2000, 1960},
        {1, 100, 2000, 100, 1950},
        {1, 2000, 2000, 2000, 1950}}},
      // On a later page the first four lines stand 50 higher than the texts.
      {kUnified,
       340,
       {{1, 100, 2540, 2000, 2540},
        {0, 100, 2440, 2000, 2440},
        {1, 100, 2540, 100, 2440},
        {1, 2000, 2540, 2000, 2440},
        {0, 105, 2440, 2000, 2440},
        {1, 100, 2390, 100, 2340},
        {1, 2000, 2390, 2000, 2340},
        {1, 100, 2300, 2000, 2300},
        {1, 100, 2340, 100, 2290},
        {1, 2000, 2340, 2000, 2290}}},
      // The right side of the band drawn upwards; one closing line at 1950
      // and side lines from the band down to it.
      {kPrevious,
       0,
       {{1, 100, 2150, 2000, 2150},
        {0, 100, 2050, 2000, 2050},
        {1, 100, 2150, 100, 2050},
        {1, 2000, 2050, 2000, 2150},
        {0, 105, 2100, 2000, 2100},
        {1, 100, 1950, 2000, 1950},
        {1, 100, 2050, 100, 1950},
        {1, 2000, 2050, 2000, 1950}}},
      {kPrevious,
       340,
       {{1, 100, 2490, 2000, 2490},
        {0, 100, 2390, 2000, 2390},
        {1, 100, 2490, 100, 2390},
        {1, 2000, 2390, 2000, 2490},
        {0, 105, 2440, 2000, 2440},
        {1, 100, 2290, 2000, 2290},
        {1, 100, 2390, 100, 2290},
        {1, 2000, 2390, 2000, 2290}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.printer.name) + " at page offset " + std::to_string(c.pageOffset));
    fs::remove(record_);
    auto& p = page({RecordBuilder().type('3')}, c.printer.style);
    p.pageOffset = c.pageOffset;
    engine::sections::UnitsSection units(p, c.printer.units);
    units.printHeading();
    EXPECT_EQ(lines(), c.frame);
    // The heading takes four rows and 100 in both; its address headings
    // stand on one line 20 above its foot.
    EXPECT_EQ(p.rowsUsed, 4);
    EXPECT_EQ(p.rowOffset, 100);
    EXPECT_TRUE(drawnAt("Indirizzo", 160, 1970 + c.pageOffset, 0));
    // Once a page.
    units.printHeading();
    EXPECT_EQ(lines().size(), c.frame.size());
  }
}

class UnitLine : public SectionTest {};

TEST_F(UnitLine, ExtraColumnsAndTheEmptyParcelFollowEachPrintersLayout) {
  // Special part, operation shown as "R", a parcel of a blank number over
  // "0000", rendita, building form and floor plan.
  const std::string unit = RecordBuilder()
                               .key("123", "001", 'U', "007")
                               .type('3')
                               .at(17, "A      ")
                               .at(24, "V")
                               .at(28, "0012")
                               .at(32, "     0000")
                               .at(155, "0001")
                               .at(179, "0000123456")
                               .at(220, "0000001")
                               .at(227, "1");
  struct Case {
    const Printer& printer;
    std::vector<std::pair<std::string, int>> texts;  // at y 2010, left to right
  };
  const Case cases[] = {
      {kUnified,
       {{"  7", 105},
        {"BCNC", 160},
        {"R", 320},
        {"12", 486},
        {"     1.234,56", 1630},
        {"SI", 1850},
        {"SI", 1930}}},
      // The parcel's ten blanks go out, 13 to the right for each.
      {kPrevious, {{"  7", 105}, {"V", 320}, {"12  ", 486}, {std::string(10, ' '), 660}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer.name);
    fs::remove(record_);
    auto& p = page({unit}, c.printer.style);
    engine::sections::UnitsSection units(p, c.printer.units);
    units.printUnitLine();
    std::vector<std::pair<std::string, int>> got;
    for (const auto& t : textsAt(2010)) got.emplace_back(t.text, t.x);
    EXPECT_EQ(got, c.texts);
    EXPECT_EQ(p.rowsUsed, 1);
    EXPECT_EQ(p.rowOffset, 50);
  }
}

TEST(ParcelForms, UnitLinesAndFurtherReferences) {
  using engine::sections::formatParcel;
  struct Case {
    const char* sheet;
    const char* parcel;
    bool nineDigitsUnderP;  // a previous document's further reference
    const char* printed;
  };
  const Case cases[] = {
      {"0012", "001230045", false, "    123/45"},
      {"0001", "001230000", true, "  123     "},
      {"P*01", "0000A1234", false, "    A1234 "},
      {"P*01", "00001234A", true, "    1234A "},
      {"P*01", "000001234", false, "     1234 "},
      // Eight leading zeros are all blanked, never left to an earlier parcel.
      {"P*01", "00000000A", false, "        A "},
      {"P*01", "00000000A", true, "        A "},
      // All digits under "P*": the last six, or all nine with their zeros blanked.
      {"P*01", "000123456", false, "   123456 "},
      {"P*01", "123456789", false, "   456789 "},
      {"P*01", "000012345", true, "    12345 "},
      {"P*01", "123456789", true, "123456789 "},
      {"V*01", "0000A1234", false, "0000A1234 "},
      {"V*01", "12AB34567", true, "12AB34567 "},
      {"V*01", "001234567", true, "   234567 "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(formatParcel(c.sheet, c.parcel, c.nineDigitsUnderP), c.printed) << c.sheet << " " << c.parcel;
}

TEST(RenditaForm, GroupsThousandsAndBlanksLeadingZeros) {
  using engine::sections::formatRendita;
  EXPECT_EQ(formatRendita("0000123456"), "     1.234,56");
  EXPECT_EQ(formatRendita("1234567890"), "12.345.678,90");
  EXPECT_EQ(formatRendita("0000000005"), "          ,05");
}

}  // namespace
}  // namespace sectiontest
