#include "engine/previous_documents/UnitsSection.h"

#include <algorithm>

#include "engine/core/ReferenceColumns.h"
#include "engine/previous_documents/PreviousRecords.h"
#include "engine/runtime/Field.h"
#include "engine/core/text/TextRules.h"
#include "engine/core/text/NumberOverDenominator.h"

namespace engine::previous {

namespace {

constexpr records::Field kCivics[] = {unit::Civic1, unit::Civic2, unit::Civic3};
constexpr records::Field kFloors[] = {unit::Floor1, unit::Floor2, unit::Floor3};
constexpr records::Field kEntryCivics[] = {address::Civic1, address::Civic2, address::Civic3};

// Z(n) when all digits, else as it stands.
std::string digitsEdit(std::string_view s, std::size_t n) {
  return allDigits(s) ? zeroSuppressed(s, n) : std::string(s);
}

// A sheet or sub-unit: right-aligned in four when all digits, else as it stands.
void sheetOrSubUnit(PageDrawing& page, std::string_view s, int x, int y) {
  if (isBlank(s)) return;
  if (allDigits(s)) page.number(zeroSuppressed(s, 4), x, y);
  else page.text(s, x, y);
}

}  // namespace

std::string blankLeadingZeros(std::string_view nine) {
  std::string out(nine);
  // A parcel whose first eight bytes are all '0' loses them all.
  for (std::size_t i = 0; i < 8 && out[i] == '0'; ++i) out[i] = ' ';
  return out;
}

std::string mainRowParcel(std::string_view sheet, std::string_view nine) {
  const bool p = sheet.substr(0, 2) == "P*", v = sheet.substr(0, 2) == "V*";
  if ((p || v) && allDigits(nine)) return "   " + zeroSuppressed(nine.substr(3, 6), 6) + " ";
  if (p) return blankLeadingZeros(nine) + " ";
  if (v) return std::string(nine) + " ";
  return numberOverDenominator(nine);
}

std::string referenceParcel(std::string_view sheet, std::string_view nine) {
  if (sheet.substr(0, 2) == "P*") return blankLeadingZeros(nine) + " ";
  if (sheet.substr(0, 2) == "V*") {
    if (allDigits(nine)) return "   " + zeroSuppressed(nine.substr(3, 6), 6) + " ";
    return std::string(nine) + " ";
  }
  return numberOverDenominator(nine);
}

void UnitsSection::printUnitsHeading() {
  if (p_.unitsHeadingDone) return;
  p_.horizontal(1, 100, 2000, p_.at(2150));
  p_.horizontal(0, 100, 2000, p_.at(2050));
  p_.vertical(1, 100, p_.at(2150), p_.at(2050));
  p_.vertical(1, 2000, p_.at(2050), p_.at(2150));
  p_.horizontal(0, 105, 2000, p_.at(2100));
  p_.line.lineValue = 1;
  p_.bold9();
  p_.statics(uf::unitsHeading(), 0);
  p_.roman8();
  p_.statics(uf::unitsColumnHeadings(), 0);
  p_.roman8();
  p_.unitsTitle();
  p_.staticsAt(uf::unitAddressHeadings(), uf::kUnitAddressHeadingY);
  p_.horizontal(1, 100, 2000, p_.at(2000));
  p_.vertical(1, 100, p_.at(2100), p_.at(2000));
  p_.vertical(1, 2000, p_.at(2100), p_.at(2000));
  p_.unitsHeadingEnd();
}

void UnitsSection::printUnitRow() {
  const std::string r = p_.rec().substr(0, records::kLength);
  auto f = [&](const records::Field& field) { return fieldOf(r, field); };
  p_.bold9();
  const int y = p_.at(2010);
  auto plain = [&](const records::Field& field, int x) {
    const std::string value = f(field);
    if (!isBlank(value)) p_.text(value, x, y);
  };
  auto fourDigits = [&](const records::Field& field, int x) { sheetOrSubUnit(p_, f(field), x, y); };
  p_.text(zeroSuppressed(f(unit::Number), 3), 105, y);
  plain(unit::Operation, 320);
  plain(unit::Section, 390);
  fourDigits(unit::Sheet, 460);
  if (!isBlank(f(unit::Parcel))) p_.number(mainRowParcel(f(unit::Sheet), f(unit::Parcel)), 530, y);
  fourDigits(unit::SubUnit, 690);
  plain(unit::UtilityOperation, 800);
  plain(unit::UtilitySection, 870);
  fourDigits(unit::UtilitySheet, 930);
  if (!isBlank(f(unit::UtilityParcelNumber))) p_.number(numberOverDenominator(f(unit::UtilityParcel)), 1000, y);
  fourDigits(unit::UtilitySubUnit, 1140);
  plain(unit::CensusZone, 1230);
  p_.bold9();
  const std::string letter = f(unit::CategoryLetter);
  if (!isBlank(letter)) {
    p_.text(letter + "/", 1310, y);
    const std::string category = f(unit::CategoryNumber);
    if (!isBlank(category)) p_.number(zeroSuppressed(category, 2), 1330, y);
  }
  const std::string cls = f(unit::Class);
  if (!isBlank(cls)) p_.number(digitsEdit(cls, 2), 1370, y);
  const std::string consistency = f(unit::Consistency);
  if (!isBlank(consistency)) p_.number(consistency, 1410, y);
  const std::string surface = f(unit::Surface);
  if (!isBlank(surface) && surface != "00000") p_.number(zeroSuppressed(surface, 5), 1530, y);

  auto set = [](std::string& slot, const std::string& v) {
    if (!isBlank(v)) slot.replace(0, v.size(), v);
  };
  const std::string street = f(unit::Address);
  set(address_.street, rt::padded(unit::addressText(street), unit::Address.width));
  for (std::size_t i = 0; i < 3; ++i) {
    set(address_.civics[i], digitsEdit(f(kCivics[i]), 6));
    set(address_.floors[i], f(kFloors[i]));
  }
  set(address_.staircase, f(unit::Staircase));
  set(address_.interior, digitsEdit(f(unit::Interior), 3));
  set(address_.lot, digitsEdit(f(unit::Plot), 2));
  set(address_.building, f(unit::Building));

  p_.vertical(1, 100, p_.at(2050), p_.at(2000));
  p_.vertical(1, 2000, p_.at(2050), p_.at(2000));
  p_.row();
  unitNextRowY_ = p_.at(2010);
  startUnit();
}

void UnitsSection::continuedNote(int y) {
  if (!p_.newPage) return;
  p_.text("segue n." + zeroSuppressed(unitNumber_, 3), 105, y);
  p_.newPage = false;
}

void UnitsSection::printUnitReference(std::size_t k, int drop) {
  const UnitReference& e = references_.at(k);
  const int y = p_.at(2010) - drop;
  if (!isBlank(e.section)) p_.text(e.section, 390, y);
  sheetOrSubUnit(p_, e.sheet, 460, y);
  if (!isBlank(e.parcel)) p_.number(e.parcel, 530, y);
  sheetOrSubUnit(p_, e.subUnit, 690, y);
  continuedNote(y);
}

void UnitsSection::printCommonUtility(std::size_t k, int drop) {
  const CommonUtility& e = utilities_.at(k);
  const int y = unitNextRowY_ - drop;
  if (!isBlank(e.operation)) p_.text(e.operation, 800, y);
  if (!isBlank(e.section)) p_.text(e.section, 870, y);
  sheetOrSubUnit(p_, e.sheet, 930, y);
  if (!isBlank(e.parcel)) p_.number(e.parcel, 1000, y);
  sheetOrSubUnit(p_, e.subUnit, 1140, y);
  continuedNote(y);
}

void UnitsSection::printAddressLine() {
  p_.vertical(1, 100, p_.at(2050), p_.at(2000));
  p_.vertical(1, 2000, p_.at(2050), p_.at(2000));
  p_.bold9();
  const int y = p_.at(2020);
  const UnitAddress& a = address_;
  if (!isBlank(a.street)) {
    p_.text(std::string(upToTwoBlanks(a.street)) + " " + a.civics[0] + " " + a.civics[1] + " " + a.civics[2],
            160, y);
  }
  if (!isBlank(a.floors[0]))
    p_.text(std::string(upToBlank(a.floors[0])) + " " + a.floors[1] + " " + a.floors[2], 1340, y);
  for (auto [value, x] : {std::pair{&a.staircase, 1530}, std::pair{&a.interior, 1610}, std::pair{&a.lot, 1760},
                          std::pair{&a.building, 1910}})
    if (!isBlank(*value)) p_.text(*value, x, y);
}

void UnitsSection::printAddressRecord() {
  const std::string r = p_.rec().substr(0, records::kLength);
  const int y1 = p_.at(2060);
  for (std::size_t i = 1; i <= address::Entries.count; ++i) {
    const std::string a = entryOf(r, address::Entries, i);
    if (isBlank(a)) break;
    if (!addressEntryTakesRow(a)) continue;
    const std::string street = fieldOf(a, address::Address);
    std::string row(upToTwoBlanks(unit::addressText(street)));
    for (const records::Field& civic : kEntryCivics) row += "  " + digitsEdit(fieldOf(a, civic), 6);
    p_.text(row, 160, p_.at(2010));
    p_.row();
  }
  p_.vertical(1, 100, y1, p_.at(2050));
  p_.vertical(1, 2000, y1, p_.at(2050));
}

void UnitsSection::collectUnitReferences() {
  const std::string r = p_.rec().substr(0, records::kLength);
  for (std::size_t g = 1; g <= reference::Entries.count; ++g) {
    const std::string s = entryOf(r, reference::Entries, g);
    if (reference::isEmpty(s)) continue;
    UnitReference e;
    const std::string section = fieldOf(s, reference::Section), sheet = fieldOf(s, reference::Sheet),
                      parcel = fieldOf(s, reference::Parcel), subUnit = fieldOf(s, reference::SubUnit);
    if (!isBlank(section)) e.section = section;
    if (!isBlank(sheet)) e.sheet = sheet;
    if (!isBlank(parcel)) e.parcel = referenceParcel(sheet, parcel);
    if (!isBlank(subUnit)) e.subUnit = subUnit;
    references_.push_back(e);
  }
  nextReference_ = 1;
}

void UnitsSection::collectCommonUtilities() {
  const std::string r = p_.rec().substr(0, records::kLength);
  for (std::size_t g = 1; g <= utility::Entries.count; ++g) {
    const std::string s = entryOf(r, utility::Entries, g);
    if (utility::isEmpty(s)) continue;
    CommonUtility e;
    const std::string operation = fieldOf(s, utility::Operation), section = fieldOf(s, utility::Section),
                      sheet = fieldOf(s, utility::Sheet), subUnit = fieldOf(s, utility::SubUnit);
    if (!isBlank(operation)) e.operation = operation;
    if (!isBlank(section)) e.section = section;
    if (!isBlank(sheet)) e.sheet = sheet;
    if (!isBlank(fieldOf(s, utility::ParcelNumber))) e.parcel = numberOverDenominator(fieldOf(s, utility::Parcel));
    if (!isBlank(subUnit)) e.subUnit = subUnit;
    utilities_.push_back(e);
  }
  nextUtility_ = 1;
}

void UnitsSection::startUnit() {
  references_.clear();
  utilities_.clear();
  nextReference_ = nextUtility_ = 0;
}

void UnitsSection::clearUnit() {
  references_.clear();
  utilities_.clear();
  address_ = UnitAddress{};
}

// The drawing of the reference passes, which the page plan runs.
class UnitsSection::ListPages {
 public:
  explicit ListPages(UnitsSection& units) : s_(units), p_(units.p_) {}
  void checkPageBreak(int limit) { p_.checkPageBreak(limit); }
  void pageOpened() {
    s_.printUnitsHeading();
    s_.unitNextRowY_ = p_.at(2010);
    p_.bold9();
  }
  void reference(int k, int drop) { s_.printUnitReference(static_cast<std::size_t>(k), drop); }
  void utility(int k, int drop) { s_.printCommonUtility(static_cast<std::size_t>(k), drop); }
  void openFrame() { frameTop_ = p_.at(2050); }
  void closeFrame() {
    p_.vertical(1, 100, frameTop_, p_.at(2000));
    p_.vertical(1, 2000, frameTop_, p_.at(2000));
  }
  void addressLine() { s_.printAddressLine(); }
  void closingLine() { p_.closingLine(); }

 private:
  UnitsSection& s_;
  PreviousPage& p_;
  int frameTop_ = 0;
};

void UnitsSection::printReferenceBlock() {
  ListPages pages(*this);
  referencePasses(p_, pages, static_cast<int>(references_.size()), static_cast<int>(utilities_.size()),
                  nextReference_, nextUtility_);
  clearUnit();
}

void UnitsSection::startGroup() {
  unitNumber_ = fieldOf(p_.rec(), records::frame::PartNumber);
}

void UnitsSection::printSeparator() {
  // A thin line between units, a full one after the last.
  p_.line.lineValue = p_.type() == records::recordtype::Unit ? 0 : 1;
  if (!p_.ofDocument()) return;
  p_.line.x1 = 100;
  p_.line.x2 = 2000;
  p_.line.y1 = p_.at(2050);
  p_.horizontal();
}

}  // namespace engine::previous
