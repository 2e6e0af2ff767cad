#include "engine/building_forms/Form2NBPart1.h"

#include <string>
#include <string_view>

#include "engine/building_forms/EditPicture.h"
#include "engine/core/records/BuildingForm.h"
#include "engine/core/text/TextRules.h"

namespace engine {

namespace forms {
namespace {

// A test that fails means "print nothing"; printField then returns true, so a missing value never
// stops the form.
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

using records::Field;
namespace m = records::companysite;
namespace o = records::companysitedetail;
namespace e = records::estimate;
namespace row = records::estimaterow;

// picture is used only by the Edited kinds. wrap is the characters per line and step the distance
// between lines for the wrapped kinds. tickX is the check box's x, used only by TickWrapped.
struct FieldRule {
  Field field;
  Test test;
  Output output;
  int x;
  int y;
  const char* picture = nullptr;
  int wrap = 0;
  int step = 0;
  int tickX = 0;
};

constexpr const char* kArea = "ZZZ.ZZZ";
constexpr const char* kAmount = "ZZ.ZZZ.ZZ9,9";

// The 'M' record (boxes A to E and the paving of box F).
constexpr FieldRule kSite[] = {
    {m::LandSection, Test::NotBlankNorZeros, Output::Code, 280, 2450},
    {m::LandSheet, Test::NotBlankNorZeros, Output::CodeNumber, 480, 2450},
    {m::LandParcel1, Test::NotBlankNorZeros, Output::Pair, 630, 2450},
    {m::LandParcel2, Test::NotBlankNorZeros, Output::Pair, 880, 2450},
    {m::UrbanSection, Test::NotBlankNorZeros, Output::Code, 280, 2400},
    {m::UrbanSheet, Test::NotBlankNorZeros, Output::CodeNumber, 480, 2400},
    {m::UrbanParcel, Test::NotBlankNorZeros, Output::Pair, 630, 2400},
    {m::UrbanSubUnit, Test::NotBlankNorZeros, Output::Edited, 910, 2400, "ZZZZ"},
    {m::BuiltYear, Test::NotZeros, Output::Text, 350, 2200},
    {m::RenovatedYear, Test::NotZeros, Output::Text, 853, 2200},
    {m::Company, Test::None, Output::Wrapped, 120, 2000, nullptr, 40, 80},
    {m::Buildings, Test::NotZeros, Output::Edited, 400, 1850, "ZZ"},
    {m::OrdinaryUnits, Test::NotZeros, Output::Edited, 380, 1800, "ZZZ"},
    {m::RailwaySiding, Test::Flag, Output::Tick, 135, 1520},
    {m::Motorway, Test::Flag, Output::Tick, 135, 1460},
    {m::MotorwayKm, Test::NotZeros, Output::Distance, 700, 1460},
    {m::MotorwayExit, Test::Flag, Output::Tick, 980, 1440},
    {m::MainRoads, Test::Flag, Output::Tick, 135, 1360},
    {m::MainRoadsKm, Test::NotZeros, Output::Distance, 700, 1360},
    {m::SeaPort, Test::Flag, Output::Tick, 135, 1300},
    {m::Airport, Test::Flag, Output::Tick, 135, 1240},
    {m::OtherLinks, Test::NotBlank, Output::TickWrapped, 270, 1180, nullptr, 35, 70, 135},
    {m::Weighbridge, Test::Flag, Output::Tick, 135, 920},
    {m::WeighbridgeTonnes, Test::WeighbridgeFlag, Output::EditedText, 700, 920, "ZZZ"},
    {m::Purification, Test::Flag, Output::Tick, 135, 870},
    {m::OwnPurification, Test::Flag, Output::Tick, 800, 870},
    {m::SharedPurification, Test::Flag, Output::Tick, 800, 810},
    {m::FumeAbatement, Test::Flag, Output::Tick, 135, 750},
    {m::FireProtection, Test::Flag, Output::Tick, 135, 690},
    {m::EmergencyExits, Test::Flag, Output::Tick, 800, 690},
    {m::EmergencyStairs, Test::Flag, Output::Tick, 800, 630},
    {m::IntrusionProtection, Test::Flag, Output::Tick, 135, 570},
    {m::IntrusionMeans, Test::NotBlank, Output::Text, 550, 570},
    {m::OtherPlants, Test::NotBlank, Output::TickWrapped, 270, 500, nullptr, 35, 50, 135},
    {m::YardPaving, Test::None, Output::Wrapped, 1230, 2340, nullptr, 35, 50},
    {m::CarParkPaving, Test::None, Output::Wrapped, 1230, 2220, nullptr, 35, 50},
};

// The record after it: the rest of box F and box G.
constexpr FieldRule kSiteDetail[] = {
    {o::GreenAreas, Test::None, Output::Wrapped, 1230, 2000, nullptr, 35, 50},
    {o::FenceHeight, Test::NotZeros, Output::EditedText, 1830, 1780, "ZZZZ"},
    {o::FenceMaterial, Test::None, Output::Wrapped, 1230, 1720, nullptr, 37, 60},
    {o::GuardedAccess, Test::None, Output::Wrapped, 1230, 1500, nullptr, 35, 60},
    {o::OtherArrangements, Test::None, Output::Wrapped, 1230, 1280, nullptr, 35, 60},
    {o::GrossArea, Test::NotZeros, Output::Edited, 1830, 1020, kArea},
    {o::CoveredArea, Test::NotZeros, Output::Edited, 1830, 920, kArea},
    {o::Canopies, Test::NotZeros, Output::Edited, 1830, 840, kArea},
    {o::StorageArea, Test::NotZeros, Output::Edited, 1830, 760, kArea},
    {o::ManoeuvringArea, Test::NotZeros, Output::Edited, 1830, 680, kArea},
    {o::CarParkArea, Test::NotZeros, Output::Edited, 1560, 600, kArea},
    {o::CarParkPlaces, Test::NotZeros, Output::Edited, 1830, 600, "ZZZ"},
    {o::GreenArea, Test::NotZeros, Output::Edited, 1830, 520, kArea},
    {o::Volume, Test::NotZeros, Output::Edited, 1830, 420, kArea},
};

// The same record's values of box H; Va prints twice.
constexpr FieldRule kEstimateValues[] = {
    {o::Figure, Test::NotZeros, Output::EditedText, 900, 2400, "ZZZZ"},
    {o::OverallValue, Test::NotZeros, Output::Edited, 1000, 810, kAmount},
    {o::OverallValue, Test::NotZeros, Output::Edited, 450, 605, kAmount},
    {o::YieldRate, Test::NotBlankNorZeros, Output::Rate, 790, 605},
    {o::ProposedRent, Test::NotZeros, Output::Edited, 1070, 605, kAmount},
    {o::RoundedRent, Test::NotZeros, Output::Edited, 1550, 605, "ZZ.ZZZ.ZZZ.ZZZ,99"},
};

// One row of the comparative table, at the row's y.
constexpr FieldRule kEstimateRow[] = {
    {row::Area, Test::NotBlank, Output::Code, 130, 0},
    {row::Type, Test::NotBlank, Output::Text, 250, 0},
    {row::Use, Test::NotBlank, Output::Text, 450, 0},
    {row::Size, Test::NotZeros, Output::EditedShown, 1150, 0, kArea},
    {row::UnitValue, Test::NotZeros, Output::Edited, 1360, 0, "ZZ.ZZZ,99"},
    {row::TotalValue, Test::NotZeros, Output::Edited, 1650, 0, "ZZ.ZZZ.ZZ9"},
};

// WeighbridgeFlag ignores the field itself and reads the Weighbridge flag of the same record. The
// tonnes print whenever that flag is anything but "0". Flag needs the field to be exactly "1".
bool passes(const FieldRule& r, std::string_view record, std::string_view field) {
  switch (r.test) {
    case Test::None: return true;
    case Test::NotBlank: return !rt::isBlank(field);
    case Test::NotZeros: return !allChar(field, '0');
    case Test::NotBlankNorZeros: return !rt::isBlank(field) && !allChar(field, '0');
    case Test::Flag: return field == "1";
    case Test::WeighbridgeFlag: return rt::fieldOf(record, m::Weighbridge) != "0";
  }
  // Reached only when test holds a value outside the enumerators.
  return false;
}

// Prints one field of `record` as its rule says, at the rule's y or at `y`.
bool printField(FormFrame& f, std::string_view record, const FieldRule& r, int y) {
  // record is the whole record for kSite and kSiteDetail, but only one table entry for
  // kEstimateRow, so offsets are relative to what is passed in.
  const std::string_view field = records::viewOf(record, r.field);
  if (!passes(r, record, field)) return true;
  switch (r.output) {
    case Output::Text: return f.putText(field, r.x, y);
    case Output::Code: return f.putText(cadastralCode(field), r.x, y);
    case Output::CodeNumber:
      return f.putNumber(cadastralCode(field), static_cast<int>(r.field.width), r.x, y);
    case Output::Pair: {
      // The denominator is the field after the number; putPair prints both right-aligned in one
      // place.
      const Field denominator = records::denominatorAfter(r.field);
      return f.putPair(field, records::viewOf(record, denominator), r.x, y, true);
    }
    case Output::Tick: return f.tickCheckBox(r.x, y);
    case Output::TickWrapped:
      return f.tickCheckBox(r.tickX, y) && f.putWrapped(field, r.wrap, 20, r.x, y, r.step);
    case Output::Wrapped: return f.putWrapped(field, r.wrap, 20, r.x, y, r.step);
    case Output::Edited:
    case Output::EditedShown: {
      const std::string edited = editPicture(field, r.picture);
      // Only EditedShown checks the edited result; Edited prints even an all-blank picture, which
      // still takes its full width.
      if (r.output == Output::EditedShown && rt::isBlank(edited)) return true;
      return f.putNumber(edited, static_cast<int>(edited.size()), r.x, y);
    }
    case Output::EditedText: return f.putText(editPicture(field, r.picture), r.x, y);
    case Output::Distance: {
      std::string d(field);
      // Distance takes two bytes and only the first is looked at: "07" becomes " 7", while "10"
      // and "00" stay as they are apart from "00" losing its first zero.
      if (d[0] == '0') d[0] = ' ';
      return f.putNumber(d, 2, r.x, y);
    }
    case Output::Rate: {
      // A comma goes after the first character: "12345" becomes "1,2345", matching d,dddd.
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
  // Stops at the first rule whose output fails; later rules in the table are not printed.
  for (const FieldRule& r : rules)
    if (!printField(f, record, r, r.y)) return false;
  return true;
}

bool printEstimate(FormFrame& f, const char* block) {
  // The method comes from the third record of the block. "0" prints the comparative table, "1"
  // prints the free text, and any other value prints nothing.
  const std::string_view method = recordField(block, 3, e::Method);
  if (method == "0") {
    const int rows = static_cast<int>(e::Rows.count);
    for (int rec = 0; rec < 3; ++rec) {
      for (int i = 0; i < rows; ++i) {
        const std::string_view entry = recordEntry(block, 3 + rec, e::Rows, static_cast<std::size_t>(i + 1));
        // Rows run on across the three records, 50 apart, starting at 2257. With four rows per
        // record, record 1's first row lands at 2307 - 50 * 5 = 2057.
        const int y = 2307 - 50 * (rec * rows + i + 1);
        for (const FieldRule& r : kEstimateRow)
          if (!printField(f, entry, r, y)) return false;
      }
    }
    return true;
  }
  if (method == "1" && !rt::isBlank(recordField(block, 3, e::RowsArea))) {
    std::string text;
    for (int rec = 0; rec < 3; ++rec) text += recordField(block, 3 + rec, e::Text);
    return f.putWrapped(text, 70, 9, 120, 1260, 50);
  }
  return true;
}

}  // namespace
}  // namespace forms

int printForm2NBPart1(PrintJobArea& job, PageHeading& heading, const char* block) {
  using namespace forms;
  // The title digit is written into heading before the frame is built with that heading.
  heading.titleDigit[0] = '4';
  FormFrame f(job, heading, form2NBPart1Layout());
  // The steps short-circuit: a page that fails to open or lay out stops before anything is printed
  // on it.
  if (!f.openPage() || !f.printPageLayout('1') || !f.selectBold()) return f.returnCode();
  // A blank form still gets page 1's layout, skips all fields and still goes on to page 2.
  if (!f.blankForm()) {
    if (!printFields(f, blockRecord(block, 1), kSite)) return f.returnCode();
    if (!printFields(f, blockRecord(block, 2), kSiteDetail)) return f.returnCode();
  }
  // On page 2 a blank form ends after the layout, before the values and the estimate.
  if (!f.openPage() || !f.printPageLayout('2') || f.blankForm()) return f.returnCode();
  if (!printFields(f, blockRecord(block, 2), kEstimateValues)) return f.returnCode();
  // printEstimate's bool is not checked; the function returns f.returnCode() in either case.
  printEstimate(f, block);
  return f.returnCode();
}

}  // namespace engine
