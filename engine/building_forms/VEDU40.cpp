/*
 * Prints the two pages of a form by running tables of field rules over the fixed-width records of
 * a block. Each FieldRule gives a field's place, a test that decides whether it prints and an
 * output that decides how. printField applies one rule, and printFields applies a table until the
 * first failed frame call. Page 1 uses records 1 and 2. Page 2 uses record 2 again, then records 3
 * to 5 for the comparative estimate, whose layout a method byte selects.
 */
#include "engine/building_forms/VEDU40.h"

#include <string>
#include <string_view>

#include "engine/building_forms/EditPicture.h"

namespace engine {

namespace forms {
namespace {

// The test that decides whether a field prints; a field that fails it is skipped and counts as
// success.
enum class Test { None, NotBlank, NotZeros, NotBlankNorZeros, Flag, WeighbridgeFlag };
enum class Output {
  Text,         // as it stands
  Code,         // cadastral code, as text
  CodeNumber,   // cadastral code, right-aligned in its width
  Pair,         // number and denominator (the 4 bytes after it), right-aligned in 10
  Tick,         // an X in the check box at (x, y)
  TickWrapped,  // an X at (tickX, y), then the text wrapped from (x, y)
  Wrapped,
  Edited,       // the picture, right-aligned in its length
  EditedShown,  // the same, only when the edited text is not all blank
  EditedText,   // the picture, as text
  Distance,     // two bytes, a leading '0' blanked, right-aligned
  Rate,         // d,dddd
};

// Only the wrapped outputs read wrap and step, only TickWrapped reads tickX, and only the edited
// outputs read picture. For estimate rows the caller's y replaces the rule's y.
struct FieldRule {
  std::size_t offset;
  std::size_t width;
  Test test;
  Output output;
  int x;
  int y;
  const char* picture = nullptr;
  int wrap = 0;
  int step = 0;
  int tickX = 0;
};

// Edit pictures shared by the area and amount rules below.
constexpr const char* kArea = "ZZZ.ZZZ";
constexpr const char* kAmount = "ZZ.ZZZ.ZZ9,9";

// The 'M' record (boxes A to E and the paving of box F).
constexpr FieldRule kSite[] = {
    {17, 3, Test::NotBlankNorZeros, Output::Code, 280, 2450},
    {20, 4, Test::NotBlankNorZeros, Output::CodeNumber, 480, 2450},
    {24, 5, Test::NotBlankNorZeros, Output::Pair, 630, 2450},
    {33, 5, Test::NotBlankNorZeros, Output::Pair, 880, 2450},
    {42, 3, Test::NotBlankNorZeros, Output::Code, 280, 2400},
    {45, 4, Test::NotBlankNorZeros, Output::CodeNumber, 480, 2400},
    {49, 5, Test::NotBlankNorZeros, Output::Pair, 630, 2400},
    {58, 4, Test::NotBlankNorZeros, Output::Edited, 910, 2400, "ZZZZ"},
    {62, 4, Test::NotZeros, Output::Text, 350, 2200},
    {66, 4, Test::NotZeros, Output::Text, 853, 2200},
    {70, 60, Test::None, Output::Wrapped, 120, 2000, nullptr, 40, 80},
    {130, 2, Test::NotZeros, Output::Edited, 400, 1850, "ZZ"},
    {132, 3, Test::NotZeros, Output::Edited, 380, 1800, "ZZZ"},
    {135, 1, Test::Flag, Output::Tick, 135, 1520},
    {136, 1, Test::Flag, Output::Tick, 135, 1460},
    {137, 2, Test::NotZeros, Output::Distance, 700, 1460},
    {139, 1, Test::Flag, Output::Tick, 980, 1440},
    {140, 1, Test::Flag, Output::Tick, 135, 1360},
    {141, 2, Test::NotZeros, Output::Distance, 700, 1360},
    {143, 1, Test::Flag, Output::Tick, 135, 1300},
    {144, 1, Test::Flag, Output::Tick, 135, 1240},
    {145, 40, Test::NotBlank, Output::TickWrapped, 270, 1180, nullptr, 35, 70, 135},
    {185, 1, Test::Flag, Output::Tick, 135, 920},
    {186, 3, Test::WeighbridgeFlag, Output::EditedText, 700, 920, "ZZZ"},
    {189, 1, Test::Flag, Output::Tick, 135, 870},
    {190, 1, Test::Flag, Output::Tick, 800, 870},
    {191, 1, Test::Flag, Output::Tick, 800, 810},
    {192, 1, Test::Flag, Output::Tick, 135, 750},
    {193, 1, Test::Flag, Output::Tick, 135, 690},
    {194, 1, Test::Flag, Output::Tick, 800, 690},
    {195, 1, Test::Flag, Output::Tick, 800, 630},
    {196, 1, Test::Flag, Output::Tick, 135, 570},
    {197, 15, Test::NotBlank, Output::Text, 550, 570},
    {212, 40, Test::NotBlank, Output::TickWrapped, 270, 500, nullptr, 35, 50, 135},
    {252, 40, Test::None, Output::Wrapped, 1230, 2340, nullptr, 35, 50},
    {292, 39, Test::None, Output::Wrapped, 1230, 2220, nullptr, 35, 50},
};

// The record after it: the rest of box F and box G.
constexpr FieldRule kSiteDetail[] = {
    {17, 40, Test::None, Output::Wrapped, 1230, 2000, nullptr, 35, 50},
    {57, 4, Test::NotZeros, Output::EditedText, 1830, 1780, "ZZZZ"},
    {61, 60, Test::None, Output::Wrapped, 1230, 1720, nullptr, 37, 60},
    {121, 40, Test::None, Output::Wrapped, 1230, 1500, nullptr, 35, 60},
    {161, 40, Test::None, Output::Wrapped, 1230, 1280, nullptr, 35, 60},
    {201, 6, Test::NotZeros, Output::Edited, 1830, 1020, kArea},
    {207, 6, Test::NotZeros, Output::Edited, 1830, 920, kArea},
    {213, 6, Test::NotZeros, Output::Edited, 1830, 840, kArea},
    {219, 6, Test::NotZeros, Output::Edited, 1830, 760, kArea},
    {225, 6, Test::NotZeros, Output::Edited, 1830, 680, kArea},
    {231, 6, Test::NotZeros, Output::Edited, 1560, 600, kArea},
    {237, 3, Test::NotZeros, Output::Edited, 1830, 600, "ZZZ"},
    {240, 6, Test::NotZeros, Output::Edited, 1830, 520, kArea},
    {246, 6, Test::NotZeros, Output::Edited, 1830, 420, kArea},
};

// The same record's values of box H; Va prints twice.
constexpr FieldRule kEstimateValues[] = {
    {252, 4, Test::NotZeros, Output::EditedText, 900, 2400, "ZZZZ"},
    {274, 9, Test::NotZeros, Output::Edited, 1000, 810, kAmount},
    {274, 9, Test::NotZeros, Output::Edited, 450, 605, kAmount},
    {283, 5, Test::NotBlankNorZeros, Output::Rate, 790, 605},
    {288, 9, Test::NotZeros, Output::Edited, 1070, 605, kAmount},
    {297, 13, Test::NotZeros, Output::Edited, 1550, 605, "ZZ.ZZZ.ZZZ.ZZZ,99"},
};

// One row of the comparative table; offsets within the row, y from the row.
constexpr FieldRule kEstimateRow[] = {
    {0, 3, Test::NotBlank, Output::Code, 130, 0},
    {3, 8, Test::NotBlank, Output::Text, 250, 0},
    {11, 20, Test::NotBlank, Output::Text, 450, 0},
    {31, 6, Test::NotZeros, Output::EditedShown, 1150, 0, kArea},
    {37, 7, Test::NotZeros, Output::Edited, 1360, 0, "ZZ.ZZZ,99"},
    {44, 8, Test::NotZeros, Output::Edited, 1650, 0, "ZZ.ZZZ.ZZ9"},
};

// Byte of record 3 that selects the estimate layout: '0' for table rows, '1' for free text, and no
// output for any other value.
constexpr std::size_t kMethod = 17;
// Six 52-byte rows start at byte 18 and end at 18 + 6·52 = 330, inside the 350-byte record.
constexpr std::size_t kRowsAt = 18;
constexpr std::size_t kRowSize = 52;
constexpr int kRowsPerRecord = 6;
// The free text takes 300 bytes from byte 18 of each of records 3 to 5.
constexpr std::size_t kTextAt = 18;
constexpr std::size_t kTextSize = 300;

// Flag needs exactly "1". WeighbridgeFlag tests the byte just before the field: the rule at 186
// prints unless byte 185 is '0', so a blank flag byte still lets it print.
bool passes(const FieldRule& r, std::string_view record, std::string_view field) {
  switch (r.test) {
    case Test::None: return true;
    case Test::NotBlank: return !rt::isBlank(field);
    case Test::NotZeros: return !allChar(field, '0');
    case Test::NotBlankNorZeros: return !rt::isBlank(field) && !allChar(field, '0');
    case Test::Flag: return field == "1";
    case Test::WeighbridgeFlag: return record[r.offset - 1] != '0';
  }
  return false;
}

// Prints one field of `record` as its rule says, at the rule's y or at `y`.
bool printField(FormFrame& f, std::string_view record, const FieldRule& r, int y) {
  const std::string_view field = record.substr(r.offset, r.width);
  // A field that fails its test returns true, so only a failing frame call stops a table.
  if (!passes(r, record, field)) return true;
  switch (r.output) {
    case Output::Text: return f.putText(field, r.x, y);
    case Output::Code: return f.putText(cadastralCode(field), r.x, y);
    case Output::CodeNumber: return f.putNumber(cadastralCode(field), static_cast<int>(r.width), r.x, y);
    // The denominator is the 4 bytes starting 5 after the number: the rule at 24 reads 24–28 and
    // 29–32, so the next rule starts at 33.
    case Output::Pair: return f.putPair(field, record.substr(r.offset + 5, 4), r.x, y, true);
    case Output::Tick: return f.tickCheckBox(r.x, y);
    case Output::TickWrapped:
      // The tick comes first; if it fails, the text is not wrapped.
      return f.tickCheckBox(r.tickX, y) && f.putWrapped(field, r.wrap, 20, r.x, y, r.step);
    case Output::Wrapped: return f.putWrapped(field, r.wrap, 20, r.x, y, r.step);
    case Output::Edited:
    case Output::EditedShown: {
      const std::string edited = editPicture(field, r.picture);
      // Drops a value whose edited form is all blank even though it passed its test.
      if (r.output == Output::EditedShown && rt::isBlank(edited)) return true;
      return f.putNumber(edited, static_cast<int>(edited.size()), r.x, y);
    }
    case Output::EditedText: return f.putText(editPicture(field, r.picture), r.x, y);
    case Output::Distance: {
      std::string d(field);
      // "07" becomes " 7". The Distance rules test NotZeros, so "00" never gets here.
      if (d[0] == '0') d[0] = ' ';
      return f.putNumber(d, 2, r.x, y);
    }
    case Output::Rate: {
      // "12345" becomes "1,2345".
      std::string rate(1, field[0]);
      rate += ',';
      rate += field.substr(1);
      return f.putText(rate, r.x, y);
    }
  }
  return true;
}

template <std::size_t N>
bool printFields(FormFrame& f, std::string_view record, const FieldRule (&rules)[N]) {
  for (const FieldRule& r : rules)
    if (!printField(f, record, r, r.y)) return false;
  return true;
}

bool printEstimate(FormFrame& f, const char* block) {
  const std::string_view first = recordField(block, 3, 0, 350);
  if (first[kMethod] == '0') {
    for (int rec = 0; rec < 3; ++rec) {
      const std::string_view record = recordField(block, 3 + rec, 0, 350);
      for (int i = 0; i < kRowsPerRecord; ++i) {
        const std::string_view row = record.substr(kRowsAt + kRowSize * i, kRowSize);
        // Rows are numbered 1 to 18 across the three records, 50 units apart: the first prints at
        // 2257 and the last (rec 2, i 5) at 1407.
        const int y = 2307 - 50 * (rec * kRowsPerRecord + i + 1);
        // Each cell is tested on its own, so a row prints only the cells that pass.
        for (const FieldRule& r : kEstimateRow)
          if (!printField(f, row, r, y)) return false;
      }
    }
    return true;
  }
  // Only the first record's 312 bytes from 18 are checked. The 900 characters of the three records
  // are then wrapped from (120, 1260), 50 units per line.
  if (first[kMethod] == '1' && !allChar(first.substr(kTextAt, 312), ' ')) {
    std::string text;
    for (int rec = 0; rec < 3; ++rec) text += recordField(block, 3 + rec, kTextAt, kTextSize);
    return f.putWrapped(text, 70, 9, 120, 1260, 50);
  }
  return true;
}

}  // namespace
}  // namespace forms

int VEDU40(PrintJobArea& job, PageHeading& heading, const char* block) {
  using namespace forms;
  // Set before the frame is built from heading.
  heading.titleDigit[0] = '4';
  FormFrame f(job, heading, vedu40Layout());
  if (!f.openPage() || !f.printPageLayout('1') || !f.selectBold()) return f.returnCode();
  if (!f.blankForm()) {
    // A failing table ends the job with the frame's code before page 2 opens.
    if (!printFields(f, recordField(block, 1, 0, 350), kSite)) return f.returnCode();
    if (!printFields(f, recordField(block, 2, 0, 350), kSiteDetail)) return f.returnCode();
  }
  // Page 2 opens whether or not page 1 carried data; on a blank form it keeps only its layout.
  if (!f.openPage() || !f.printPageLayout('2') || f.blankForm()) return f.returnCode();
  if (!printFields(f, recordField(block, 2, 0, 350), kEstimateValues)) return f.returnCode();
  // The estimate's result is not checked; the frame's code is returned either way.
  printEstimate(f, block);
  return f.returnCode();
}

}  // namespace engine
