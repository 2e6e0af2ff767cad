/*
 * Prints both pages of form 1NB part II from a block of record slots. Slot 1 holds the unitform
 * fields, slot 2 their continuation, and slots 3 and 4 the two parts of the observations.
 * Pages::first fills the cadastral references, the years, either the group C section or the A/B
 * section, and the equipment. Pages::second fills the flooring and door grids and the observations
 * wrapped into lines. printForm1NBPart2 opens each page and prints its layout before the data,
 * returning the frame's code on the first failure or stop.
 */
#include "engine/building_forms/Form1NBPart2.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/records/BuildingForm.h"
#include "engine/core/text/TextRules.h"

namespace engine {

namespace forms {

// Wraps text into at most 14 lines of at most 47 characters. Text is padded with blanks or cut to
// 900, so each 48-character window stays whole. The loop ends after 14 lines or once the next
// start reaches 600, so at most the first 647 characters are read.
std::vector<std::string> observationLines(std::string_view text) {
  std::string t(900, ' ');
  std::copy_n(text.begin(), std::min<std::size_t>(text.size(), t.size()), t.begin());
  std::vector<std::string> lines;
  std::size_t s = 0;  // from 0: position s + 1
  while (lines.size() < 14) {
    const std::string_view window = std::string_view(t).substr(s, 48);
    std::size_t length, next;
    // When character 48 of the window is blank, the line is the first 47 and that blank is
    // skipped. Otherwise the line runs through the last blank within 47 and keeps that trailing
    // blank. A word with no blank in 47 characters is cut hard at 47.
    if (window[47] == ' ') {
      length = 47;
      next = s + 48;
    } else if (const auto k = window.substr(0, 47).find_last_of(' '); k != std::string_view::npos) {
      length = k + 1;
      next = s + k + 1;
    } else {
      length = 47;
      next = s + 47;
    }
    lines.emplace_back(window.substr(0, length));
    if (next >= 600) break;
    s = next;
  }
  return lines;
}

}  // namespace forms

namespace {

using forms::FormFrame;
using records::Field;
namespace u = records::unitform;

bool zerosOrBlanks(std::string_view v) { return allChar(v, '0') || rt::isBlank(v); }

// "code n": all digits as a number with its leading zeros blanked, else as stored.
std::string code(std::string_view v) { return allDigits(v) ? blankLeadingZerosButLast(v) : std::string(v); }

// Two surfaces of 5 added, blanks (and any other non-digit) as 0; the total
// right-aligned in 10 without leading zeros.
std::string sum(std::string_view a, std::string_view b) {
  // Each non-digit counts as a zero digit, so "1 2" is 102 and "00012" plus "   30" gives 42,
  // printed as "        42".
  auto value = [](std::string_view v) {
    long n = 0;
    for (char c : v) n = n * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
    return n;
  };
  char out[32];
  // %10ld right-aligns; a total wider than 10 digits is not cut.
  std::snprintf(out, sizeof out, "%10ld", value(a) + value(b));
  return out;
}

struct Numeric {
  Field field;
  std::int32_t x, y;
};

// C/1 (groups A and B): skipped when all '0'.
constexpr Numeric kGroupAB[] = {
    {u::MainRooms, 550, 1600},
    {u::MainRoomsSurface, 880, 1600},
    {u::Baths, 560, 1450},
    {u::BathsSurface, 870, 1450},
    {u::Corridors, 560, 1400},
    {u::CorridorsSurface, 870, 1400},
    {u::GrossSurface, 870, 1350},
    {u::IndirectAccessories, 560, 1150},
    {u::IndirectSurface, 870, 1150},
    {u::Uncovered, 870, 850},
    {u::OtherUncoveredSurface, 870, 800},
    {u::ParkingPlaces, 880, 750},
    {u::AverageHeight, 900, 600},
    {u::LowSurface, 870, 500},
    {u::FloorsAbove, 670, 300},
    {u::FloorsAboveVolume, 870, 300},
    {u::FloorsBelow, 670, 250},
    {u::FloorsBelowVolume, 870, 250},
};

// C/2 (group C): skipped when all '0' or all blank.
constexpr Numeric kGroupC[] = {{u::GroupCUncovered, 1835, 1650},
                               {u::GroupCParkingPlaces, 1835, 1600},
                               {u::GroupCAverageHeight, 1835, 1340},
                               {u::GroupCLowSurface, 1835, 1240}};

class Pages {
 public:
  Pages(FormFrame& frame, const char* block) : f_(frame), block_(block) {}

  void first() {
    references();
    dates();
    // Only 'C' selects group C; any other first character, blank included, prints the A/B section.
    if (unit(u::CategoryGroup)[0] == 'C')
      groupC();
    else
      groupAB();
    equipment();
  }

  void second() {
    const std::size_t rows = std::size(forms::kFlooringRows);
    // Flags are stored column by column. Entry rows*col + row + 1 ticks the box at column col, row
    // row, so entry rows + 1 is the top of the second column.
    for (std::size_t row = 0; row < rows; ++row)
      for (std::size_t col = 0; col < std::size(forms::kFlooringColumns); ++col)
        if (forms::recordEntry(block_, 1, u::Flooring, rows * col + row + 1)[0] == '1')
          f_.tickCheckBox(forms::kFlooringColumns[col], forms::kFlooringRows[row]);
    if (!rt::isBlank(unit(u::OtherFlooring))) f_.putText(unit(u::OtherFlooring), 210, 1720);

    namespace c = records::unitcontinued;
    const std::size_t doors = std::size(forms::kDoorRows);
    for (std::size_t row = 0; row < doors; ++row)
      for (std::size_t col = 0; col < std::size(forms::kDoorColumns); ++col)
        if (forms::recordEntry(block_, 2, c::Doors, doors * col + row + 1)[0] == '1')
          f_.tickCheckBox(forms::kDoorColumns[col], forms::kDoorRows[row]);
    if (!rt::isBlank(record(2, c::OtherDoors))) f_.putText(record(2, c::OtherDoors), 210, 1220);
    if (!rt::isBlank(record(2, c::DesignatedUse))) f_.putText(record(2, c::DesignatedUse), 1080, 2300);

    // Slot 3 fills the first width characters and slot 4 the next width. A blank slot leaves its
    // part as spaces, so the text of slot 4 keeps its place.
    const std::size_t part = records::unitnotes::Observations.width;
    std::string observations(900, ' ');
    for (int slot : {3, 4}) {
      const auto text = record(slot, records::unitnotes::Observations);
      if (!rt::isBlank(text)) observations.replace(part * static_cast<std::size_t>(slot - 3), part, text);
    }
    if (rt::isBlank(observations)) return;
    const auto lines = forms::observationLines(observations);
    for (std::size_t n = 0; n < lines.size(); ++n)
      if (!rt::isBlank(lines[n])) f_.putText(lines[n], 1080, 1950 - 50 * static_cast<std::int32_t>(n));
  }

 private:
  std::string_view record(int slot, const Field& f) const { return forms::recordField(block_, slot, f); }
  std::string_view unit(const Field& f) const { return record(1, f); }

  // Each reference entry is copied and split into section, sheet, parcel and sub-unit fields.
  // Entry k prints 50 below entry k-1 from y 2400. A field is skipped when blank or all '0' at its
  // own width.
  void references() {
    namespace r = records::reference;
    for (std::size_t k = 1; k <= u::References.count; ++k) {
      const std::string row(forms::recordEntry(block_, 1, u::References, k));
      const std::int32_t y = 2400 - 50 * static_cast<std::int32_t>(k - 1);
      const auto section = rt::fieldOf(row, r::Section);
      if (!rt::isBlank(section) && section != "000") f_.putText(code(section), 115, y);
      const auto sheet = rt::fieldOf(row, r::Sheet);
      if (!rt::isBlank(sheet) && sheet != "0000") f_.putText(code(sheet), 400, y);
      const auto parcel = rt::fieldOf(row, r::ParcelNumber);
      if (!rt::isBlank(parcel) && parcel != "00000")
        f_.putPair(parcel, rt::fieldOf(row, r::ParcelDenominator), 580, y);
      const auto sub = rt::fieldOf(row, r::SubUnit);
      if (!rt::isBlank(sub) && sub != "0000") f_.putText(code(sub), 830, y);
    }
  }

  void dates() {
    const auto built = unit(u::BuiltYear);
    if (built == "1900")
      f_.putText("antec. 1942", 330, 2050);
    else if (built != "0000")
      f_.putText(built, 370, 2050);
    const auto renovated = unit(u::RenovatedYear);
    if (renovated != "0000") f_.putText(renovated, 870, 2050);
  }

  void groupAB() {
    const char kind = unit(u::UnitKind)[0];
    // '0' and '1' tick one of two boxes. Any other kind ticks neither.
    if (kind == '0') f_.tickCheckBox(180, 1800);
    if (kind == '1') f_.tickCheckBox(180, 1750);
    for (const auto& n : kGroupAB) {
      const auto v = unit(n.field);
      if (!allChar(v, '0')) f_.putText(blankLeadingZerosButLast(v), n.x, n.y);
    }
    // A blank surface counts as no value.
    const auto first = unit(u::Dependencies1);
    const auto second = unit(u::Dependencies2);
    // The two surfaces print as one total when either holds a digit other than 0.
    if (!zerosOrBlanks(first) || !zerosOrBlanks(second)) f_.putText(sum(first, second), 870, 1000);
    if (!zerosOrBlanks(unit(u::OtherUncovered))) f_.putText(unit(u::OtherUncovered), 350, 800);
  }

  void groupC() {
    namespace l = records::floorline;
    constexpr Field lines[4] = {u::MainPremises, u::DirectPremises, u::IndirectPremises1,
                                u::IndirectPremises2};
    for (int i = 0; i < 4; ++i) {
      // Each of the four floor lines is one packed field, split into floor, gross and useful parts
      // on row kFloorRows[i].
      const std::int32_t y = forms::kFloorRows[i];
      const std::string line(unit(lines[i]));
      const auto floor = rt::fieldOf(line, l::Floor);
      if (!rt::isBlank(floor)) f_.putText(code(floor), 1200, y);
      const auto gross = rt::fieldOf(line, l::Gross);
      // Gross and useful are skipped only when exactly "00000". A blank value is printed.
      if (gross != "00000") f_.putText(blankLeadingZerosButLast(gross), 1475, y);
      const auto useful = rt::fieldOf(line, l::Useful);
      if (useful != "00000") f_.putText(blankLeadingZerosButLast(useful), 1835, y);
    }
    // Skipped only when both are zeros: two blank fields print 0.
    const auto first = unit(u::GroupCDependencies1);
    const auto second = unit(u::GroupCDependencies2);
    if (first != "00000" || second != "00000") f_.putText(sum(first, second), 1835, 1780);
    for (const auto& n : kGroupC) {
      const auto v = unit(n.field);
      if (!zerosOrBlanks(v)) f_.putText(blankLeadingZerosButLast(v), n.x, n.y);
    }
    const char access = unit(u::VehicleAccess)[0];
    // '1' ticks x 1780 and '0' ticks x 1910; any other value ticks nothing.
    if (access == '1') f_.tickCheckBox(1780, 1470);
    if (access == '0') f_.tickCheckBox(1910, 1470);
  }

  void equipment() {
    for (std::size_t i = 1; i <= u::Equipment.count; ++i)
      if (forms::recordEntry(block_, 1, u::Equipment, i)[0] == '1')
        f_.tickCheckBox(1910, forms::kEquipmentRows[i - 1]);
    // The count is skipped only on the exact "000", so a blank count is printed.
    if (unit(u::LiftInstallations) != "000")
      f_.putText(blankLeadingZerosButLast(unit(u::LiftInstallations)), 1430, 500);
    if (unit(u::ServiceLift)[0] == '1') f_.tickCheckBox(1910, 430);
    if (unit(u::GoodsLift)[0] == '1') f_.tickCheckBox(1910, 360);
    // The box at 290 is ticked only together with a non-blank description.
    if (!rt::isBlank(unit(u::OtherEquipment))) {
      f_.tickCheckBox(1910, 290);
      f_.putText(unit(u::OtherEquipment), 1200, 290);
    }
  }

  FormFrame& f_;
  const char* block_;
};

}  // namespace

int printForm1NBPart2(PrintJobArea& job, PageHeading& heading, const char* block) {
  FormFrame frame(job, heading, forms::form1NBPart2Layout());
  // One Pages object serves both pages. It keeps only the frame and the block.
  Pages pages(frame, block);
  if (!frame.openPage() || !frame.printPageLayout('1')) return frame.returnCode();
  if (!frame.blankForm() && frame.selectBold()) pages.first();
  // A stop after page 1 returns before page 2 is opened.
  if (frame.stopped()) return frame.returnCode();
  if (!frame.openPage() || !frame.printPageLayout('2')) return frame.returnCode();
  // Page 2's data keep the bold font its headings left.
  if (!frame.blankForm()) pages.second();
  return frame.returnCode();
}

}  // namespace engine
