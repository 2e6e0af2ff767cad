/*
 * Prints the two pages of a form from a block of fixed-width records read through
 * forms::recordField. VEDU30 opens each page on a FormFrame and hands the data to Pages. Pages
 * reads record 1 (the "unit") for page 1 and records 2 to 4 for page 2, and places each value that
 * has content at fixed coordinates. On page 1, byte 246 decides whether the same unit bytes print
 * as group A/B or as group C. observationLines word-wraps the page-2 observation text.
 */
#include "engine/building_forms/VEDU30.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace forms {

// Splits text into at most 14 lines of up to 47 characters, breaking after the last space that
// fits, and lays out only the first 600 characters. The text is padded or cut to 900 so that every
// 48-character window starting below 600 stays in range.
std::vector<std::string> observationLines(std::string_view text) {
  std::string t(900, ' ');
  std::copy_n(text.begin(), std::min<std::size_t>(text.size(), t.size()), t.begin());
  std::vector<std::string> lines;
  std::size_t s = 0;  // from 0: position s + 1
  while (lines.size() < 14) {
    const std::string_view window = std::string_view(t).substr(s, 48);
    std::size_t length, next;
    // A space in the 48th column means the 47 before it fill the line exactly, and that space is
    // dropped. Otherwise the line ends after the last space in the first 47 and keeps that space:
    // a space at index 40 gives a 41-character line, and the next line starts 41 further on. With
    // no space at all, the word is cut at 47.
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
    // Stops once the next line would start at or past 600.
    if (next >= 600) break;
    s = next;
  }
  return lines;
}

}  // namespace forms

namespace {

using forms::allChar;
using forms::blankLeadingZeros;
using forms::FormFrame;

bool digitsOnly(std::string_view v) {
  return std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}
// True for all '0's or all blanks; a mix of the two is false.
bool zerosOrBlanks(std::string_view v) { return allChar(v, '0') || allChar(v, ' '); }

// "code n": all digits as a number with its leading zeros blanked, else as stored.
std::string code(std::string_view v) { return digitsOnly(v) ? blankLeadingZeros(v) : std::string(v); }

// Two surfaces of 5 added, blanks (and any other non-digit) as 0; the total
// right-aligned in 10 without leading zeros.
std::string sum(std::string_view a, std::string_view b) {
  // Non-digits add 0 but still shift, so "1 2" reads as 102. For example, "00120" and "  030" give
  // 150, printed as seven blanks then "150".
  auto value = [](std::string_view v) {
    long n = 0;
    for (char c : v) n = n * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
    return n;
  };
  char out[32];
  std::snprintf(out, sizeof out, "%10ld", value(a) + value(b));
  return out;
}

// Offset and width of a unit-record number, and the point where it prints.
struct Numeric {
  std::size_t offset, width;
  std::int32_t x, y;
};

// C/1 (groups A and B): skipped when all '0'.
constexpr Numeric kGroupAB[] = {
    {106, 5, 550, 1600}, {111, 5, 880, 1600}, {116, 2, 560, 1450}, {118, 5, 870, 1450},
    {123, 2, 560, 1400}, {125, 5, 870, 1400}, {130, 5, 870, 1350}, {135, 4, 560, 1150},
    {139, 5, 870, 1150}, {154, 5, 870, 850},  {174, 5, 870, 800},  {185, 4, 880, 750},
    {189, 3, 900, 600},  {192, 5, 870, 500},  {201, 2, 670, 300},  {203, 6, 870, 300},
    {209, 2, 670, 250},  {211, 6, 870, 250},
};

// C/2 (group C): skipped when all '0' or all blank.
constexpr Numeric kGroupC[] = {
    {213, 5, 1835, 1650}, {218, 4, 1835, 1600}, {230, 3, 1835, 1340}, {233, 5, 1835, 1240}};

// Borrows the frame and the record block, which must outlive the calls to first() and second().
class Pages {
 public:
  Pages(FormFrame& frame, const char* block) : f_(frame), block_(block) {}

  void first() {
    references();
    dates();
    // The same bytes from offset 105 on are group C's floors when byte 246 is 'C', and group A/B's
    // fields for any other byte.
    if (unit(246, 1)[0] == 'C') groupC();
    else groupAB();
    equipment();
  }

  void second() {
    // Flags are stored column by column at 295 + 7·col + row: column 0 uses 295–301, column 1
    // 302–308, column 2 309–315.
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 3; ++col)
        if (unit(295 + static_cast<std::size_t>(7 * col + row), 1)[0] == '1')
          f_.tickCheckBox(forms::kFlooringColumns[col], forms::kFlooringRows[row]);
    if (!allChar(unit(316, 15), ' ')) f_.putText(unit(316, 15), 210, 1720);

    // Record 2's door flags follow the same column order over 4 rows: 44–47, then 48–51.
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 2; ++col)
        if (record(2, 44 + static_cast<std::size_t>(4 * col + row), 1)[0] == '1')
          f_.tickCheckBox(forms::kDoorColumns[col], forms::kDoorRows[row]);
    if (!allChar(record(2, 52, 15), ' ')) f_.putText(record(2, 52, 15), 210, 1220);
    if (!allChar(record(2, 198, 50), ' ')) f_.putText(record(2, 198, 50), 1080, 2300);

    // Records 3 and 4 supply 300 characters each at positions 0 and 300; a blank part leaves its
    // half blank.
    std::string observations(900, ' ');
    for (int slot : {3, 4}) {
      const auto part = record(slot, 17, 300);
      if (!allChar(part, ' ')) observations.replace(300 * static_cast<std::size_t>(slot - 3), 300, part);
    }
    if (allChar(observations, ' ')) return;
    const auto lines = forms::observationLines(observations);
    for (std::size_t n = 0; n < lines.size(); ++n)
      if (!allChar(lines[n], ' ')) f_.putText(lines[n], 1080, 1950 - 50 * static_cast<std::int32_t>(n));
  }

 private:
  std::string_view record(int slot, std::size_t offset, std::size_t width) const {
    return forms::recordField(block_, slot, offset, width);
  }
  std::string_view unit(std::size_t offset, std::size_t width) const { return record(1, offset, width); }

  void references() {
    // There are four 20-byte rows from offset 17: section 3, sheet 4, parcel 5, denominator 4, sub
    // 4. Row k=2 starts at 57 and prints at y 2300.
    for (int k = 0; k < 4; ++k) {
      const std::size_t row = 17 + 20 * static_cast<std::size_t>(k);
      const std::int32_t y = 2400 - 50 * k;
      const auto section = unit(row, 3);
      if (!allChar(section, ' ') && section != "000") f_.putText(code(section), 115, y);
      const auto sheet = unit(row + 3, 4);
      if (!allChar(sheet, ' ') && sheet != "0000") f_.putText(code(sheet), 400, y);
      const auto parcel = unit(row + 7, 5);
      // The parcel goes raw, with its denominator, to putPair; only the other three go through
      // code().
      if (!allChar(parcel, ' ') && parcel != "00000") f_.putPair(parcel, unit(row + 12, 4), 580, y);
      const auto sub = unit(row + 16, 4);
      if (!allChar(sub, ' ') && sub != "0000") f_.putText(code(sub), 830, y);
    }
  }

  void dates() {
    const auto built = unit(97, 4);
    // "0000" prints nothing, and "1900" prints fixed text instead of the year.
    if (built == "1900") f_.putText("antec. 1942", 330, 2050);
    else if (built != "0000") f_.putText(built, 370, 2050);
    const auto renovated = unit(101, 4);
    if (renovated != "0000") f_.putText(renovated, 870, 2050);
  }

  void groupAB() {
    const char kind = unit(105, 1)[0];
    // Only '0' and '1' tick a box.
    if (kind == '0') f_.tickCheckBox(180, 1800);
    if (kind == '1') f_.tickCheckBox(180, 1750);
    for (const auto& n : kGroupAB) {
      const auto v = unit(n.offset, n.width);
      if (!allChar(v, '0')) f_.putText(blankLeadingZeros(v), n.x, n.y);
    }
    // A blank surface counts as no value.
    if (!zerosOrBlanks(unit(144, 5)) || !zerosOrBlanks(unit(149, 5)))
      f_.putText(sum(unit(144, 5), unit(149, 5)), 870, 1000);
    if (!zerosOrBlanks(unit(159, 15))) f_.putText(unit(159, 15), 350, 800);
  }

  void groupC() {
    // Each floor line is a 3-byte code, then gross at +3 and useful at +8, each 5 bytes.
    constexpr std::size_t lines[4] = {105, 131, 157, 170};
    for (int i = 0; i < 4; ++i) {
      const std::int32_t y = forms::kFloorRows[i];
      const auto floor = unit(lines[i], 3);
      if (!allChar(floor, ' ')) f_.putText(code(floor), 1200, y);
      const auto gross = unit(lines[i] + 3, 5);
      // Only "00000" is skipped, so a blank surface still reaches putText.
      if (gross != "00000") f_.putText(blankLeadingZeros(gross), 1475, y);
      const auto useful = unit(lines[i] + 8, 5);
      if (useful != "00000") f_.putText(blankLeadingZeros(useful), 1835, y);
    }
    // Skipped only when both are zeros: two blank fields print 0.
    if (unit(183, 5) != "00000" || unit(188, 5) != "00000")
      f_.putText(sum(unit(183, 5), unit(188, 5)), 1835, 1780);
    for (const auto& n : kGroupC) {
      const auto v = unit(n.offset, n.width);
      if (!zerosOrBlanks(v)) f_.putText(blankLeadingZeros(v), n.x, n.y);
    }
    const char access = unit(228, 1)[0];
    if (access == '1') f_.tickCheckBox(1780, 1470);
    if (access == '0') f_.tickCheckBox(1910, 1470);
  }

  void equipment() {
    for (int i = 0; i < 7; ++i)
      if (unit(249 + static_cast<std::size_t>(i), 1)[0] == '1') f_.tickCheckBox(1910, forms::kEquipmentRows[i]);
    if (unit(258, 3) != "000") f_.putText(blankLeadingZeros(unit(258, 3)), 1430, 500);
    if (unit(256, 1)[0] == '1') f_.tickCheckBox(1910, 430);
    if (unit(257, 1)[0] == '1') f_.tickCheckBox(1910, 360);
    if (!allChar(unit(261, 15), ' ')) {
      f_.tickCheckBox(1910, 290);
      f_.putText(unit(261, 15), 1200, 290);
    }
  }

  FormFrame& f_;
  const char* block_;
};

}  // namespace

int VEDU30(PrintJobArea& job, PageHeading& heading, const char* block) {
  FormFrame frame(job, heading, forms::vedu30Layout());
  Pages pages(frame, block);
  // Page-1 data needs both a non-blank form and a successful switch to bold.
  if (!frame.openPage() || !frame.printPageLayout('1')) return frame.returnCode();
  if (!frame.blankForm() && frame.selectBold()) pages.first();
  // A stop during page 1 keeps page 2 from opening.
  if (frame.stopped()) return frame.returnCode();
  if (!frame.openPage() || !frame.printPageLayout('2')) return frame.returnCode();
  // Page 2's data keep the bold font its headings left.
  if (!frame.blankForm()) pages.second();
  return frame.returnCode();
}

}  // namespace engine
