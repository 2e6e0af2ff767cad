#include "engine/building_forms/Form1NBPart1.h"

#include <algorithm>
#include <string>

#include "engine/core/records/BuildingForm.h"
#include "engine/core/text/TextRules.h"

namespace engine {

namespace {

using forms::FormFrame;
using records::Field;
using records::SlotRun;
namespace b = records::building;
namespace c = records::buildingcontinued;

struct Point {
  std::int32_t x, y;
};

// A count or area: nothing when all '0'; otherwise its X (when it has a box)
// and the number with its leading zeros blanked.
struct NumberField {
  Field field;
  Point tick;  // x 0: no box
  Point at;
};

// Entries whose tick x is 0 (floors and accessory bodies) print only the number. The others also
// tick the box beside their label. Each entry is tested on its own, so an all-'0' Dwellings field
// leaves both its box and its number empty.
constexpr NumberField kNumbers[] = {
    {b::Dwellings, {180, 1650}, {450, 1650}},      {b::Shops, {580, 1650}, {930, 1650}},
    {b::Storerooms, {580, 1600}, {930, 1600}},     {b::Workshops, {180, 1600}, {450, 1600}},
    {b::Offices, {180, 1550}, {450, 1550}},        {b::ParkingPlaces, {580, 1550}, {930, 1550}},
    {b::Garages, {180, 1500}, {930, 1500}},        {b::SportsPremises, {180, 1450}, {930, 1450}},
    {b::GroupBUnits, {180, 1400}, {930, 1400}},    {b::FloorsAbove, {0, 0}, {400, 950}},
    {b::FloorsAboveMin, {0, 0}, {700, 950}},       {b::FloorsAboveMax, {0, 0}, {930, 950}},
    {b::FloorsBelow, {0, 0}, {400, 900}},          {b::FloorsBelowMin, {0, 0}, {700, 900}},
    {b::FloorsBelowMax, {0, 0}, {930, 900}},       {b::Accessory1Above, {0, 0}, {520, 450}},
    {b::Accessory1Below, {0, 0}, {520, 400}},      {b::Accessory2Above, {0, 0}, {660, 450}},
    {b::Accessory2Below, {0, 0}, {660, 400}},      {b::Accessory3Above, {0, 0}, {800, 450}},
    {b::Accessory3Below, {0, 0}, {800, 400}},      {b::Accessory4Above, {0, 0}, {930, 450}},
    {b::Accessory4Below, {0, 0}, {930, 400}},      {b::MeetingRoom, {1850, 2300}, {1580, 2300}},
    {b::EntranceHall, {1850, 2250}, {1580, 2250}}, {b::Portico, {1850, 2200}, {1580, 2200}},
    {b::Laundry, {1850, 2150}, {1580, 2150}},      {b::CoveredPool, {1850, 2100}, {1580, 2100}},
    {b::Terrace, {1850, 1900}, {1580, 1900}},      {b::Courtyard, {1850, 1850}, {1580, 1850}},
    {b::GreenAreas, {1850, 1800}, {1580, 1800}},   {b::CarParking, {1850, 1750}, {1580, 1750}},
    {b::TennisCourts, {1850, 1700}, {1580, 1700}}, {b::OpenPool, {1850, 1650}, {1580, 1650}},
};

// Section or sheet of a register.
struct SectionField {
  Field field;
  Point at;
};
// Printed only when neither blank nor all '0'. A value holding any non-digit is printed as stored.
constexpr SectionField kSections[] = {{b::LandSection, {280, 2450}},
                                      {b::LandSheet, {470, 2450}},
                                      {b::UrbanSection, {280, 2400}},
                                      {b::UrbanSheet, {470, 2400}}};

struct ParcelField {
  Field number, denominator;
  Point at;
};
// Number and denominator go out together through putPair. The pair is skipped whenever the number
// is blank or all '0', even if the denominator holds a value.
constexpr ParcelField kParcels[] = {{b::LandParcel1, b::LandDenominator1, {640, 2450}},
                                    {b::LandParcel2, b::LandDenominator2, {850, 2450}},
                                    {b::UrbanParcel1, b::UrbanDenominator1, {640, 2400}},
                                    {b::UrbanParcel2, b::UrbanDenominator2, {850, 2400}}};

// One code, at most one box: the character and the box it fills.
struct CodeBox {
  Field field;
  char value;
  Point tick;
};
// Several entries share one field, and each is matched against the field's first character. Access
// '2' therefore ticks only (420,1180), and a value with no entry here ticks nothing.
constexpr CodeBox kCodes[] = {
    {b::Position, '2', {420, 1950}},       {b::Position, '3', {680, 1950}},
    {b::InComplex, '0', {680, 1900}},      {b::InComplex, '1', {830, 1900}},
    {b::InnerCourtyard, '0', {800, 250}},  {b::InnerCourtyard, '1', {920, 250}},
    {b::Access, '1', {180, 1180}},         {b::Access, '2', {420, 1180}},
    {b::Access, '3', {680, 1180}},         {b::CaretakerLodge, '1', {1850, 2400}},
    {b::CaretakerFlat, '1', {1850, 2350}},
};

// A description with its box, printed unless all zeros or all blanks.
struct OtherUse {
  Field field;
  Point tick;
  Point at;
};
// The box is ticked only together with the text, so a description of zeros or blanks leaves both
// empty.
constexpr OtherUse kOtherUses[] = {{b::OtherCoveredUse, {1850, 2050}, {1450, 2050}},
                                   {b::OtherOpenUse, {1850, 1600}, {1450, 1600}}};

class FirstPage {
 public:
  FirstPage(FormFrame& frame, const char* block) : f_(frame), block_(block) {}

  void print() {
    // Sections go through section(), so register codes with letters keep their letters.
    for (const auto& s : kSections) section(field(s.field), s.at);
    for (const auto& p : kParcels) {
      const auto number = field(p.number);
      // The denominator alone never causes printing.
      if (rt::isBlank(number) || allChar(number, '0')) continue;
      f_.putPair(number, field(p.denominator), p.at.x, p.at.y);
    }
    years();
    // "Isolato" takes every code up to '1', blank and '0' included.
    if (static_cast<unsigned char>(field(b::Position)[0]) <= '1') f_.tickCheckBox(180, 1950);
    for (const auto& c : kCodes)
      if (field(c.field)[0] == c.value) f_.tickCheckBox(c.tick.x, c.tick.y);
    // The building count is printed only when InComplex is '1'. With '0', only the NO box is
    // ticked.
    if (field(b::InComplex)[0] == '1')
      f_.putText(blankLeadingZerosButLast(field(b::ComplexBuildings)), 930, 1850);
    for (const auto& n : kNumbers) {
      const auto value = field(n.field);
      if (allChar(value, '0')) continue;
      if (n.tick.x != 0) f_.tickCheckBox(n.tick.x, n.tick.y);
      f_.putText(blankLeadingZerosButLast(value), n.at.x, n.at.y);
    }
    staircases();
    ratio(b::AboveRatio, b::AboveRatioDecimals, 700);
    ratio(b::BelowRatio, b::BelowRatioDecimals, 650);
    for (const auto& o : kOtherUses) {
      const auto text = field(o.field);
      if (allChar(text, '0') || rt::isBlank(text)) continue;
      f_.tickCheckBox(o.tick.x, o.tick.y);
      f_.putText(text, o.at.x, o.at.y);
    }
    facades();
  }

 private:
  // All page 1 data come from record slot 1 of the block.
  std::string_view field(const Field& f) const { return forms::recordField(block_, 1, f); }

  void section(std::string_view value, Point at) {
    if (rt::isBlank(value) || allChar(value, '0')) return;
    f_.putText(allDigits(value) ? blankLeadingZerosButLast(value) : std::string(value), at.x, at.y);
  }

  void years() {
    const auto built = field(b::BuiltYear);
    // "0000" means no year and prints nothing. A renovation year has no "1900" case and prints as
    // stored.
    if (built == "1900")
      f_.putText("antec. 1942", 330, 2200);
    else if (built != "0000")
      f_.putText(built, 330, 2200);
    const auto renovated = field(b::RenovatedYear);
    if (renovated != "0000") f_.putText(renovated, 870, 2200);
  }

  // A count of digits and blanks is taken as a number (a blank as a zero);
  // any other content is printed as it stands.
  void staircases() {
    // For example, "  5" becomes "005" and prints, "   " becomes "000" and is skipped, and "A1 "
    // is printed unchanged. Only the exact string "000" counts as empty.
    const auto value = field(b::Staircases);
    const bool numeric =
        std::all_of(value.begin(), value.end(), [](char c) { return c == ' ' || (c >= '0' && c <= '9'); });
    if (!numeric) {
      f_.putText(value, 720, 1300);
      return;
    }
    std::string digits(value);
    std::replace(digits.begin(), digits.end(), ' ', '0');
    if (digits == "000") return;
    f_.putText(blankLeadingZerosButLast(digits), 720, 1300);
  }

  void ratio(const Field& integer, const Field& decimal, std::int32_t y) {
    const auto whole = field(integer);
    const auto decimals = field(decimal);
    // The ratio is skipped only when both parts are "00".
    if (whole == "00" && decimals == "00") return;
    // A whole part of "00" is kept as "00", so a ratio such as 0,05 prints "00" "," "05" rather
    // than a blank before the comma.
    f_.putText(whole == "00" ? std::string(whole) : blankLeadingZerosButLast(whole), 910, y);
    f_.putText(",", 950, y);
    f_.putText(decimals, 960, y);
  }

  // Each façade has its own run of exposure flags. Row n of a run ticks at kExposureRows[n-1] in
  // that façade's column, so a run's count must not exceed the nine rows of the table.
  void facades() {
    constexpr SlotRun runs[4] = {b::Facade1, b::Facade2, b::Facade3, b::Facade4};
    for (int facade = 0; facade < 4; ++facade) {
      for (std::size_t row = 1; row <= runs[facade].count; ++row) {
        if (forms::recordEntry(block_, 1, runs[facade], row)[0] != '1') continue;
        f_.tickCheckBox(forms::kFacadeX[facade], forms::kExposureRows[row - 1]);
        // Row 8 is the "Altro" row. Its description has one fixed place on the page, whichever
        // façade sets the flag.
        if (row == 8) f_.putText(field(b::OtherExposure), 1100, 550);  // "Altro"
      }
    }
  }

  FormFrame& f_;
  const char* block_;
};

// Two columns of flags over the same rows, one description for the pair of
// "other" flags in the last row.
struct TwoColumns {
  // Both columns are walked over the first run's count. The description belongs to the last row
  // and prints when either column flags it.
  SlotRun first, second;
  std::int32_t top;
  Field text;
  Point at;
};

// The column tops and description places match the pairs of boxes drawn in form1NBPart1Layout. The
// first column ticks at x 1760 and the second at x 1890.
constexpr TwoColumns kColumns[] = {
    {c::ExteriorMain, c::ExteriorOther, 2370, c::OtherExterior, {1420, 2020}},
    {c::DoorsMain, c::DoorsOther, 1890, c::OtherDoors, {1240, 1790}},
    {c::HallFloor, c::StairsFloor, 1410, c::OtherFloor, {1430, 1160}},
    {c::HallWalls, c::StairsWalls, 1030, c::OtherWalls, {1430, 730}},
};

class SecondPage {
 public:
  SecondPage(FormFrame& frame, const char* block) : f_(frame), block_(block) {}

  void print() {
    // Row 5 of Structure ticks at (900, 2400 - 4*50 = 2200) and then prints OtherStructure on the
    // line at y 2200.
    flags(c::Structure, 2400, 50, {{5, c::OtherStructure, {480, 2200}}});
    flags(c::Roof, 2100, 50, {});
    flags(c::Infill, 1905, 45, {{5, c::OtherInfill, {480, 1725}}});
    // The services run has two described rows: row 14 ("Altro") and row 15 (alternative energy).
    flags(c::Services, 1550, 50, {{14, c::OtherService, {250, 900}}, {15, c::AlternativeEnergy, {510, 850}}});
    // The lift count is printed only when the Lift flag is '1', at the end of the "Ascensore"
    // line.
    if (field(c::Lift)[0] == '1') f_.putText(blankLeadingZerosButLast(field(c::Lifts)), 480, 1000);
    flags(c::Fences, 680, 50, {{5, c::OtherFence, {250, 480}}});
    for (const auto& col : kColumns) {
      for (std::size_t row = 1; row <= col.first.count; ++row) {
        // For example, row 3 of the exterior finish columns is at 2370 - 2*50 = 2270.
        const std::int32_t y = col.top - 50 * static_cast<std::int32_t>(row - 1);
        for (auto [run, x] : {std::pair{col.first, 1760}, std::pair{col.second, 1890}}) {
          if (forms::recordEntry(block_, 2, run, row)[0] != '1') continue;
          f_.tickCheckBox(x, y);
          // When both columns flag the last row, the same text is put twice at the same spot.
          if (row == col.first.count) f_.putText(field(col.text), col.at.x, col.at.y);
        }
      }
      // Ornamental finishes are printed once, in the pass over the doors columns. That pass is
      // recognised by the first slot of its first run.
      if (col.first.first == c::DoorsMain.first) ornamental();
    }
    // '0' ticks the NO box and '1' ticks the SI box and prints the kind of constraint. Any other
    // character ticks neither.
    const char constraint = field(c::Constraint)[0];
    if (constraint == '0') f_.tickCheckBox(1760, 550);
    if (constraint == '1') {
      f_.tickCheckBox(1890, 550);
      f_.putText(field(c::ConstraintKind), 1080, 450);
    }
  }

 private:
  // Flag `row` of a run, with the description that follows its X.
  struct Described {
    std::size_t row;
    Field text;
    Point at;
  };

  std::string_view field(const Field& f) const { return forms::recordField(block_, 2, f); }

  // A run of flags, one a row from `top` down by `step`.
  void flags(const SlotRun& run, std::int32_t top, std::int32_t step,
             std::initializer_list<Described> described) {
    for (std::size_t row = 1; row <= run.count; ++row) {
      if (forms::recordEntry(block_, 2, run, row)[0] != '1') continue;
      // The box column is at x 900 on every run. Only the top and the step differ, and they match
      // the checkColumn calls in form1NBPart1Layout.
      f_.tickCheckBox(900, top - step * static_cast<std::int32_t>(row - 1));
      for (const auto& d : described)
        if (d.row == row) f_.putText(field(d.text), d.at.x, d.at.y);
    }
  }

  // Printed unless it holds only zeros and blanks.
  void ornamental() {
    const auto text = field(c::Ornamental);
    // A field such as "0 0 " counts as empty, not only all '0' or all blank.
    if (std::all_of(text.begin(), text.end(), [](char c) { return c == '0' || c == ' '; })) return;
    f_.putText(text, 1310, 1640);
  }

  FormFrame& f_;
  const char* block_;
};

}  // namespace

int printForm1NBPart1(PrintJobArea& job, PageHeading& heading, const char* block) {
  FormFrame frame(job, heading, forms::form1NBPart1Layout());
  if (!frame.openPage() || !frame.printPageLayout('1')) return frame.returnCode();
  // A blank form prints the layout alone. When selectBold fails, the data of page 1 are skipped
  // but the run still reaches the stop check.
  if (!frame.blankForm() && frame.selectBold()) FirstPage(frame, block).print();
  // A stop after page 1 returns before page 2 is opened.
  if (frame.stopped()) return frame.returnCode();
  if (!frame.openPage() || !frame.printPageLayout('2')) return frame.returnCode();
  // Page 2's data keep the bold font its headings left.
  if (!frame.blankForm()) SecondPage(frame, block).print();
  return frame.returnCode();
}

}  // namespace engine
