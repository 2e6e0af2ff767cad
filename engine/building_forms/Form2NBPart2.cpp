#include "engine/building_forms/Form2NBPart2.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/core/records/BuildingForm.h"
#include "engine/core/text/TextRules.h"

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

using records::Field;
namespace p = records::buildingbody;
namespace m = records::buildingbodymetrics;

struct FieldRule {
  Field field;
  Format format;
  int x;  // the check box for F and O
  int y;
  int textX = 0;  // O: where the text goes
  int textY = 0;
  int maxLines = 0;  // W
};

// The 'P' record: boxes A to D and G to L.
constexpr FieldRule kBody[] = {
    {p::PlanReference, Format::R, 110, 2400},
    {p::PlanNumbers, Format::R, 110, 2300},
    {p::Section1, Format::R, 160, 2130},
    {p::Sheet1, Format::R, 400, 2130},
    {p::Parcel1, Format::P, 660, 2130},
    {p::SubUnit1, Format::R, 890, 2130},
    {p::Section2, Format::R, 160, 2080},
    {p::Sheet2, Format::R, 400, 2080},
    {p::Parcel2, Format::P, 660, 2080},
    {p::SubUnit2, Format::R, 890, 2080},
    {p::PrincipalUse, Format::T, 110, 1900},
    {p::BuiltYear, Format::Y, 450, 1650},
    {p::RenovatedYear, Format::Y, 870, 1650},
    {p::MasonryStructure, Format::F, 1080, 2430},
    {p::ConcreteStructure, Format::F, 1080, 2360},
    {p::IronStructure, Format::F, 1080, 2290},
    {p::LightPrefabricated, Format::F, 1500, 2360},
    {p::HeavyPrefabricated, Format::F, 1500, 2430},
    {p::OtherStructure, Format::O, 1500, 2290, 1630, 2290},
    {p::PitchedRoof, Format::F, 1080, 2150},
    {p::FlatRoof, Format::F, 1080, 2100},
    {p::ShedRoof, Format::F, 1080, 2050},
    {p::VaultedRoof, Format::F, 1080, 2000},
    {p::IronRoof, Format::F, 1500, 2150},
    {p::ConcreteRoof, Format::F, 1500, 2100},
    {p::BrickRoof, Format::F, 1500, 2050},
    {p::WoodRoof, Format::F, 1500, 2000},
    {p::OtherRoof, Format::O, 1080, 1950, 1210, 1950},
    {p::Floors, Format::T, 1510, 1800},
    {p::InfillWalls, Format::T, 1510, 1750},
    {p::Openings, Format::T, 1510, 1700},
    {p::Flooring, Format::T, 1510, 1650},
    {p::OuterFinish, Format::T, 1510, 1600},
    {p::SanitaryServices, Format::S, 1510, 1550},
    {p::ShelterArea, Format::N, 1480, 1360},
    {p::FirstAidArea, Format::N, 1480, 1310},
    {p::TechnicalArea, Format::N, 1480, 1260},
    {p::OfficesArea, Format::N, 1480, 1210},
    {p::CanteenArea, Format::N, 1870, 1360},
    {p::MeetingArea, Format::N, 1870, 1310},
    {p::CaretakerArea, Format::N, 1870, 1260},
    {p::OtherRoomsArea, Format::N, 1870, 1210},
};

// The second record: box M, then the notes of box F.
constexpr FieldRule kMetrics[] = {
    {m::StoreysAbove, Format::N, 1870, 1050}, {m::StoreysBelow, Format::N, 1875, 1000},
    {m::CoveredArea, Format::N, 1870, 950},   {m::GrossArea, Format::N, 1870, 900},
    {m::Volume, Format::N, 1870, 850},        {m::Notes, Format::W, 105, 1000, 0, 0, 6},
};

// The third record: the installations of box E.
constexpr FieldRule kInstallations[] = {
    {records::buildingbodyinstallations::Installations, Format::W, 105, 1500, 0, 0, 9},
};

bool printField(FormFrame& f, std::string_view record, const FieldRule& r) {
  const std::string_view field = records::viewOf(record, r.field);
  const bool blank = rt::isBlank(field);
  const bool zeros = allChar(field, '0');
  const int width = static_cast<int>(r.field.width);
  switch (r.format) {
    case Format::R:
      if (blank || zeros) return true;
      if (allDigits(field)) return f.putNumber(blankLeadingZerosButLast(field), width, r.x, r.y);
      return f.putText(field, r.x, r.y);
    case Format::N:
      if (zeros) return true;
      return f.putNumber(blankLeadingZerosButLast(field), width, r.x, r.y);
    case Format::T: return blank || f.putText(field, r.x, r.y);
    case Format::Y: return zeros || f.putText(field, r.x, r.y);
    case Format::F: return field != "1" || f.tickCheckBox(r.x, r.y);
    case Format::O:
      if (blank || zeros) return true;
      return f.tickCheckBox(r.x, r.y) && f.putText(field, r.textX, r.textY);
    case Format::S: {
      if (blank) return true;
      std::string s(field);
      if (allDigits(s)) s = blankLeadingZeros(s);
      return f.putText(s, r.x, r.y);
    }
    case Format::P: {
      if (blank || zeros) return true;
      const Field denominator = records::denominatorAfter(r.field);
      return f.putPair(field, records::viewOf(record, denominator), r.x, r.y, true);
    }
    case Format::W: return f.putWrapped(field, 50, r.maxLines, r.x, r.y, 50);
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

int printForm2NBPart2(PrintJobArea& job, PageHeading& heading, const char* block) {
  using namespace forms;
  FormFrame f(job, heading, form2NBPart2Layout());
  if (!f.openPage() || !f.printPageLayout('1') || !f.selectBold() || f.blankForm()) return f.returnCode();
  printFields(f, blockRecord(block, 1), kBody) && printFields(f, blockRecord(block, 2), kMetrics) &&
      printFields(f, blockRecord(block, 3), kInstallations);
  return f.returnCode();
}

}  // namespace engine
