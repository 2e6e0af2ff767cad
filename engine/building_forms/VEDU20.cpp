/*
 * Prints a two-page building form. A FormFrame opens page 1 and draws its static layout, and
 * FirstPage then fills in the data of record 1 of the block. After that the frame opens page 2,
 * and SecondPage fills in the data of record 2. Mode "SA" leaves both pages with their layout
 * only. The constant tables map record offsets to the boxes to tick and the places to print.
 * Drawing failures are not tested step by step: the frame stops drawing after one, and the final
 * checks pick the failure up.
 */
#include "engine/building_forms/VEDU20.h"

#include <algorithm>
#include <string>

namespace engine {

namespace {

using forms::allChar;
using forms::blankLeadingZeros;
using forms::FormFrame;

struct Point {
  std::int32_t x, y;
};

// A count or area: nothing when all '0'; otherwise its X (when it has a box)
// and the number with its leading zeros blanked.
struct NumberField {
  // Offset and width of the value within record 1.
  std::size_t offset, width;
  Point tick;  // x 0: no box
  Point at;
};

// Entries whose tick x is 0 print only the number; the others also tick the box at `tick`.
constexpr NumberField kNumbers[] = {
    {81, 3, {180, 1650}, {450, 1650}},    {84, 2, {580, 1650}, {930, 1650}},
    {86, 3, {580, 1600}, {930, 1600}},    {89, 2, {180, 1600}, {450, 1600}},
    {91, 2, {180, 1550}, {450, 1550}},    {93, 3, {580, 1550}, {930, 1550}},
    {96, 2, {180, 1500}, {930, 1500}},    {98, 2, {180, 1450}, {930, 1450}},
    {100, 2, {180, 1400}, {930, 1400}},   {107, 3, {0, 0}, {400, 950}},
    {110, 3, {0, 0}, {700, 950}},         {113, 3, {0, 0}, {930, 950}},
    {116, 3, {0, 0}, {400, 900}},         {119, 3, {0, 0}, {700, 900}},
    {122, 3, {0, 0}, {930, 900}},         {133, 2, {0, 0}, {520, 450}},
    {135, 2, {0, 0}, {520, 400}},         {137, 2, {0, 0}, {660, 450}},
    {139, 2, {0, 0}, {660, 400}},         {141, 2, {0, 0}, {800, 450}},
    {143, 2, {0, 0}, {800, 400}},         {145, 2, {0, 0}, {930, 450}},
    {147, 2, {0, 0}, {930, 400}},         {157, 4, {1850, 2300}, {1580, 2300}},
    {161, 3, {1850, 2250}, {1580, 2250}}, {164, 4, {1850, 2200}, {1580, 2200}},
    {168, 4, {1850, 2150}, {1580, 2150}}, {172, 4, {1850, 2100}, {1580, 2100}},
    {193, 4, {1850, 1900}, {1580, 1900}}, {197, 4, {1850, 1850}, {1580, 1850}},
    {201, 4, {1850, 1800}, {1580, 1800}}, {205, 4, {1850, 1750}, {1580, 1750}},
    {209, 4, {1850, 1700}, {1580, 1700}}, {213, 4, {1850, 1650}, {1580, 1650}},
};

// Section or sheet of a register.
struct SectionField {
  std::size_t offset, width;
  Point at;
};
// Two registers of section (3 bytes) and sheet (4 bytes), at y 2450 and 2400.
constexpr SectionField kSections[] = {
    {17, 3, {280, 2450}}, {20, 4, {470, 2450}}, {42, 3, {280, 2400}}, {45, 4, {470, 2400}}};

// Parcel: number of 5 and denominator of 4.
struct ParcelField {
  std::size_t number, denominator;
  Point at;
};
// Each number's 5 bytes are followed directly by its denominator, for example 24 to 28 and then
// 29.
constexpr ParcelField kParcels[] = {
    {24, 29, {640, 2450}}, {33, 38, {850, 2450}}, {49, 54, {640, 2400}}, {58, 63, {850, 2400}}};

// One code, at most one box: the character and the box it fills.
struct CodeBox {
  std::size_t offset;
  char value;
  Point tick;
};
// Offsets 75, 76, 102 and 106 each have several entries, so at most one box of each group is
// ticked. A value with no entry ticks nothing, except the "Isolato" box at offset 75.
constexpr CodeBox kCodes[] = {
    {75, '2', {420, 1950}},  {75, '3', {680, 1950}},  {76, '0', {680, 1900}},
    {76, '1', {830, 1900}},  {102, '0', {800, 250}},  {102, '1', {920, 250}},
    {106, '1', {180, 1180}}, {106, '2', {420, 1180}}, {106, '3', {680, 1180}},
    {149, '1', {1850, 2400}}, {150, '1', {1850, 2350}},
};

// A description with its box, printed unless all zeros or all blanks.
struct OtherUse {
  std::size_t offset;
  Point tick;
  Point at;
};
// Descriptions of 10 bytes.
constexpr OtherUse kOtherUses[] = {{176, {1850, 2050}, {1450, 2050}}, {217, {1850, 1600}, {1450, 1600}}};

class FirstPage {
 public:
  FirstPage(FormFrame& frame, const char* block) : f_(frame), block_(block) {}

  void print() {
    for (const auto& s : kSections) section(field(s.offset, s.width), s.at);
    for (const auto& p : kParcels) {
      const auto number = field(p.number, 5);
      // Only the number decides; a blank denominator is still padded and printed with it.
      if (allChar(number, ' ') || allChar(number, '0')) continue;
      f_.putPair(number, field(p.denominator, 4), p.at.x, p.at.y);
    }
    years();
    // "Isolato" takes every code up to '1', blank and '0' included.
    if (static_cast<unsigned char>(field(75, 1)[0]) <= '1') f_.tickCheckBox(180, 1950);
    for (const auto& c : kCodes)
      if (field(c.offset, 1)[0] == c.value) f_.tickCheckBox(c.tick.x, c.tick.y);
    // With code '1', the box at (830, 1900) is ticked through kCodes, and the 4 bytes from offset
    // 77 are printed beside it.
    if (field(76, 1)[0] == '1') f_.putText(blankLeadingZeros(field(77, 4)), 930, 1850);
    for (const auto& n : kNumbers) {
      const auto value = field(n.offset, n.width);
      // Only an all-'0' value is skipped.
      if (allChar(value, '0')) continue;
      if (n.tick.x != 0) f_.tickCheckBox(n.tick.x, n.tick.y);
      f_.putText(blankLeadingZeros(value), n.at.x, n.at.y);
    }
    staircases();
    ratio(125, 700);
    ratio(129, 650);
    for (const auto& o : kOtherUses) {
      const auto text = field(o.offset, 10);
      if (allChar(text, '0') || allChar(text, ' ')) continue;
      f_.tickCheckBox(o.tick.x, o.tick.y);
      f_.putText(text, o.at.x, o.at.y);
    }
    facades();
  }

 private:
  std::string_view field(std::size_t offset, std::size_t width) const {
    return forms::recordField(block_, 1, offset, width);
  }

  void section(std::string_view value, Point at) {
    if (allChar(value, ' ') || allChar(value, '0')) return;
    const bool digits = std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    f_.putText(digits ? blankLeadingZeros(value) : std::string(value), at.x, at.y);
  }

  void years() {
    const auto built = field(67, 4);
    // "1900" stands for an unknown year before 1942; "0000" for the construction year prints
    // nothing.
    if (built == "1900") f_.putText("antec. 1942", 330, 2200);
    else if (built != "0000") f_.putText(built, 330, 2200);
    const auto renovated = field(71, 4);
    if (renovated != "0000") f_.putText(renovated, 870, 2200);
  }

  // A count of digits and blanks is taken as a number (a blank as a zero);
  // any other content is printed as it stands.
  void staircases() {
    const auto value = field(103, 3);
    const bool numeric = std::all_of(value.begin(), value.end(),
                                     [](char c) { return c == ' ' || (c >= '0' && c <= '9'); });
    if (!numeric) {
      f_.putText(value, 720, 1300);
      return;
    }
    std::string digits(value);
    // Example: " 5 " becomes "050" and prints as " 50"; "   " becomes "000" and prints nothing.
    std::replace(digits.begin(), digits.end(), ' ', '0');
    if (digits == "000") return;
    f_.putText(blankLeadingZeros(digits), 720, 1300);
  }

  void ratio(std::size_t offset, std::int32_t y) {
    const auto whole = field(offset, 2);
    const auto decimals = field(offset + 2, 2);
    // A ratio of two 2-digit parts: "03" and "25" print as " 3" "," "25". A whole part of "00"
    // keeps its zeros, as in "00,50".
    if (whole == "00" && decimals == "00") return;
    f_.putText(whole == "00" ? std::string(whole) : blankLeadingZeros(whole), 910, y);
    f_.putText(",", 950, y);
    f_.putText(decimals, 960, y);
  }

  // Façade 1 has eight rows from offset 227; façades 2 to 4 nine rows each.
  void facades() {
    constexpr std::size_t first[4] = {227, 236, 245, 254};
    for (int facade = 0; facade < 4; ++facade) {
      const int rows = facade == 0 ? 8 : 9;
      for (int row = 0; row < rows; ++row) {
        // Rows are consecutive bytes: façade 2, row 3 is offset 236 + 3 = 239.
        if (field(first[facade] + static_cast<std::size_t>(row), 1)[0] != '1') continue;
        f_.tickCheckBox(forms::kFacadeX[facade], forms::kExposureRows[row]);
        // Every façade's "Altro" row prints the same 18 bytes from offset 263 at the same place.
        if (row == 7) f_.putText(field(263, 18), 1100, 550);  // "Altro"
      }
    }
  }

  FormFrame& f_;
  const char* block_;
};

// A flag of page 2 with its box; `text` (width 0: none) follows the X.
struct FlagField {
  // Offset of a flag in record 2; '1' ticks its box.
  std::size_t offset;
  Point tick;
  std::size_t text = 0;
  std::size_t width = 0;
  Point at{0, 0};
};

// Two columns of flags over the same rows, one description for the pair of
// "other" flags in the last row.
struct TwoColumns {
  std::size_t first, second;
  int rows;
  std::int32_t top;
  std::size_t text;  // 0: no description
  Point at;
};

// The description y equals the last row's y: 2370 - 7 * 50 = 2020 and 1890 - 2 * 50 = 1790.
constexpr TwoColumns kColumns[] = {
    {107, 115, 8, 2370, 123, {1420, 2020}},
    {138, 141, 3, 1890, 144, {1240, 1790}},
    {179, 185, 6, 1410, 191, {1430, 1160}},
    {206, 213, 7, 1030, 220, {1430, 730}},
};

class SecondPage {
 public:
  SecondPage(FormFrame& frame, const char* block) : f_(frame), block_(block) {}

  void print() {
    // Flags 17 to 21 at y 2400 down to 2200; flag 21 also prints 15 bytes from offset 22.
    flags(17, 2400, 50, 5, {{21, 22, 15, {480, 2200}}});
    flags(37, 2100, 50, 3, {});
    flags(40, 1905, 45, 5, {{44, 45, 15, {480, 1725}}});
    // Flags 60 to 74. The last two each print their own 15-byte description, from offsets 77 and
    // 92.
    flags(60, 1550, 50, 15, {{73, 77, 15, {250, 900}}, {74, 92, 15, {510, 850}}});
    // Offset 71 is one of the flags above; when it is set, its 2-byte count from offset 75 is also
    // printed.
    if (field(71, 1)[0] == '1') f_.putText(blankLeadingZeros(field(75, 2)), 480, 1000);
    flags(235, 680, 50, 5, {{239, 240, 15, {250, 480}}});
    for (const auto& c : kColumns) {
      for (int row = 0; row < c.rows; ++row) {
        const std::int32_t y = c.top - 50 * row;
        // The first group of each pair is drawn at x 1760 and the second at 1890, in the same row.
        for (auto [offset, x] : {std::pair{c.first, 1760}, std::pair{c.second, 1890}}) {
          if (field(offset + static_cast<std::size_t>(row), 1)[0] != '1') continue;
          f_.tickCheckBox(x, y);
          // When both flags of the last row are '1', the description is printed twice at the same
          // place.
          if (row == c.rows - 1) f_.putText(field(c.text, 15), c.at.x, c.at.y);
        }
      }
      // Printed after the second group, before the third.
      if (c.first == 138) ornamental();
    }
    const char constraint = field(256, 1)[0];
    // Only '0' and '1' tick anything; '1' also prints the 20-byte description from offset 257.
    if (constraint == '0') f_.tickCheckBox(1760, 550);
    if (constraint == '1') {
      f_.tickCheckBox(1890, 550);
      f_.putText(field(257, 20), 1080, 450);
    }
  }

 private:
  struct Described {
    std::size_t flag, text, width;
    Point at;
  };

  std::string_view field(std::size_t offset, std::size_t width) const {
    return forms::recordField(block_, 2, offset, width);
  }

  // `count` flags from `offset`, one a row from `top` down by `step`.
  void flags(std::size_t offset, std::int32_t top, std::int32_t step, int count,
             std::initializer_list<Described> described) {
    for (int i = 0; i < count; ++i) {
      const std::size_t at = offset + static_cast<std::size_t>(i);
      if (field(at, 1)[0] != '1') continue;
      // Row i is at top - step * i, so the box x is always 900 and only the row changes.
      f_.tickCheckBox(900, top - step * i);
      for (const auto& d : described)
        if (d.flag == at) f_.putText(field(d.text, d.width), d.at.x, d.at.y);
    }
  }

  // Printed unless it holds only zeros and blanks.
  void ornamental() {
    const auto text = field(159, 20);
    // All-blank, all-zero or mixed zero-and-blank text prints nothing.
    if (std::all_of(text.begin(), text.end(), [](char c) { return c == '0' || c == ' '; })) return;
    f_.putText(text, 1310, 1640);
  }

  FormFrame& f_;
  const char* block_;
};

}  // namespace

int VEDU20(PrintJobArea& job, PageHeading& heading, const char* block) {
  FormFrame frame(job, heading, forms::vedu20Layout());
  // A failed page opening or layout returns at once, with the frame's message and status left as
  // they are.
  if (!frame.openPage() || !frame.printPageLayout('1')) return frame.returnCode();
  // The data font is selected only when the form is not blank; a failed selection skips the page
  // data.
  if (!frame.blankForm() && frame.selectBold()) FirstPage(frame, block).print();
  // A failure on page 1 keeps page 2 from being opened.
  if (frame.stopped()) return frame.returnCode();
  if (!frame.openPage() || !frame.printPageLayout('2')) return frame.returnCode();
  // Page 2's data keep the bold font its headings left.
  if (!frame.blankForm()) SecondPage(frame, block).print();
  // The status in `job` tells success or failure; this is only the last core-module result.
  return frame.returnCode();
}

}  // namespace engine
