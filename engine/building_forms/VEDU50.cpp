#include "engine/building_forms/VEDU50.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace engine {

namespace forms {
namespace {

enum class Format {
  R,  // neither blank nor zeros: digits right-aligned, anything else as it stands
  N,  // not zeros: leading zeros blanked, right-aligned (blanks included)
  T,  // not blank: as it stands
  Y,  // not zeros: as it stands
  F,  // '1': the tick
  O,  // neither zeros nor blank: the tick, then the text
  S,  // not blank: a field of digits with every leading zero blanked
  P,  // number neither blank nor zeros: number/denominator right-aligned in 10
  W,  // not blank: wrapped at 50
};

struct FieldRule {
  std::size_t offset;
  std::size_t width;
  Format format;
  int x;  // the check box for F and O
  int y;
  int textX = 0;  // O: where the text goes
  int textY = 0;
  int maxLines = 0;  // W
};

// The 'P' record: boxes A to D and G to L.
constexpr FieldRule kBody[] = {
    {17, 5, Format::R, 110, 2400},
    {22, 15, Format::R, 110, 2300},
    {37, 3, Format::R, 160, 2130},
    {40, 4, Format::R, 400, 2130},
    {44, 5, Format::P, 660, 2130},
    {53, 4, Format::R, 890, 2130},
    {57, 3, Format::R, 160, 2080},
    {60, 4, Format::R, 400, 2080},
    {64, 5, Format::P, 660, 2080},
    {73, 4, Format::R, 890, 2080},
    {77, 30, Format::T, 110, 1900},
    {107, 4, Format::Y, 450, 1650},
    {111, 4, Format::Y, 870, 1650},
    {115, 1, Format::F, 1080, 2430},
    {116, 1, Format::F, 1080, 2360},
    {117, 1, Format::F, 1080, 2290},
    {118, 1, Format::F, 1500, 2360},
    {119, 1, Format::F, 1500, 2430},
    {120, 20, Format::O, 1500, 2290, 1630, 2290},
    {140, 1, Format::F, 1080, 2150},
    {141, 1, Format::F, 1080, 2100},
    {142, 1, Format::F, 1080, 2050},
    {143, 1, Format::F, 1080, 2000},
    {144, 1, Format::F, 1500, 2150},
    {145, 1, Format::F, 1500, 2100},
    {146, 1, Format::F, 1500, 2050},
    {147, 1, Format::F, 1500, 2000},
    {148, 30, Format::O, 1080, 1950, 1210, 1950},
    {178, 20, Format::T, 1510, 1800},
    {198, 20, Format::T, 1510, 1750},
    {218, 20, Format::T, 1510, 1700},
    {238, 20, Format::T, 1510, 1650},
    {258, 20, Format::T, 1510, 1600},
    {278, 20, Format::S, 1510, 1550},
    {298, 4, Format::N, 1480, 1360},
    {302, 4, Format::N, 1480, 1310},
    {306, 4, Format::N, 1480, 1260},
    {310, 4, Format::N, 1480, 1210},
    {314, 4, Format::N, 1870, 1360},
    {318, 4, Format::N, 1870, 1310},
    {322, 4, Format::N, 1870, 1260},
    {326, 4, Format::N, 1870, 1210},
};

// The second record: box M, then the notes of box F.
constexpr FieldRule kMetrics[] = {
    {17, 3, Format::N, 1870, 1050},
    {20, 2, Format::N, 1875, 1000},
    {22, 6, Format::N, 1870, 950},
    {28, 6, Format::N, 1870, 900},
    {34, 7, Format::N, 1870, 850},
    {41, 250, Format::W, 105, 1000, 0, 0, 6},
};

// The third record: the installations of box E.
constexpr FieldRule kInstallations[] = {
    {17, 300, Format::W, 105, 1500, 0, 0, 9},
};

bool digitsOnly(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool printField(FormFrame& f, std::string_view record, const FieldRule& r) {
  const std::string_view field = record.substr(r.offset, r.width);
  const bool blank = rt::isBlank(field);
  const bool zeros = allChar(field, '0');
  const int width = static_cast<int>(r.width);
  switch (r.format) {
    case Format::R:
      if (blank || zeros) return true;
      if (digitsOnly(field)) return f.putNumber(blankLeadingZeros(field), width, r.x, r.y);
      return f.putText(field, r.x, r.y);
    case Format::N:
      if (zeros) return true;
      return f.putNumber(blankLeadingZeros(field), width, r.x, r.y);
    case Format::T:
      return blank || f.putText(field, r.x, r.y);
    case Format::Y:
      return zeros || f.putText(field, r.x, r.y);
    case Format::F:
      return field != "1" || f.tickCheckBox(r.x, r.y);
    case Format::O:
      if (blank || zeros) return true;
      return f.tickCheckBox(r.x, r.y) && f.putText(field, r.textX, r.textY);
    case Format::S: {
      if (blank) return true;
      std::string s(field);
      if (digitsOnly(s))
        for (std::size_t i = 0; i < s.size() && s[i] == '0'; ++i) s[i] = ' ';
      return f.putText(s, r.x, r.y);
    }
    case Format::P:
      if (blank || zeros) return true;
      return f.putPair(field, record.substr(r.offset + 5, 4), r.x, r.y, true);
    case Format::W:
      return f.putWrapped(field, 50, r.maxLines, r.x, r.y, 50);
  }
  return true;
}

template <std::size_t N>
bool printFields(FormFrame& f, std::string_view record, const FieldRule (&rules)[N]) {
  for (const FieldRule& r : rules)
    if (!printField(f, record, r)) return false;
  return true;
}

}  // namespace
}  // namespace forms

int VEDU50(PrintJobArea& job, PageHeading& heading, const char* block) {
  using namespace forms;
  FormFrame f(job, heading, vedu50Layout());
  if (!f.openPage() || !f.printPageLayout('1') || !f.selectBold() || f.blankForm())
    return f.returnCode();
  printFields(f, recordField(block, 1, 0, 350), kBody) &&
      printFields(f, recordField(block, 2, 0, 350), kMetrics) &&
      printFields(f, recordField(block, 3, 0, 350), kInstallations);
  return f.returnCode();
}

}  // namespace engine
