/*
 * Prints the units list of a previous document, with the drawing handed to shared section helpers.
 * printUnitRow draws a unit's main row, takes its address into address_ and resets the lists. The
 * collect methods then fill references_ and utilities_ from later records, so they must run after
 * printUnitRow. printReferenceBlock hands both counts and positions to referencePasses through a
 * ListPages adapter and ends with clearUnit.
 */
#include "engine/previous_documents/UnitsSection.h"

#include <algorithm>

#include "engine/core/plans/ReferenceColumns.h"
#include "engine/previous_documents/PreviousRecords.h"
#include "engine/runtime/Field.h"
#include "engine/core/text/TextRules.h"
#include "engine/core/text/NumberOverDenominator.h"

namespace engine::previous {

std::string blankLeadingZeros(std::string_view nine) {
  std::string out(nine);
  // A parcel whose first eight bytes are all '0' loses them all.
  for (std::size_t i = 0; i < 8 && out[i] == '0'; ++i) out[i] = ' ';
  return out;
}

// A P* sheet blanks the leading zeros. A V* sheet zero-suppresses bytes 3 to 8 of an all-digit
// parcel behind three blanks. Any other sheet goes through numberOverDenominator.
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
  p_.horizontalLine(1, 100, 2000, p_.at(2150));
  p_.horizontalLine(0, 100, 2000, p_.at(2050));
  p_.verticalLine(1, 100, p_.at(2150), p_.at(2050));
  p_.verticalLine(1, 2000, p_.at(2050), p_.at(2150));
  p_.horizontalLine(0, 105, 2000, p_.at(2100));
  p_.bold9();
  p_.table(sections::unitsHeading(), p_.at(0));
  p_.roman8();
  p_.table(sections::unitsColumnHeadings(), p_.at(0));
  p_.roman8();
  p_.unitsTitle();
  p_.tableAt(sections::unitAddressHeadings(), p_.at(sections::kUnitAddressHeadingY));
  p_.horizontalLine(1, 100, 2000, p_.at(2000));
  p_.verticalLine(1, 100, p_.at(2100), p_.at(2000));
  p_.verticalLine(1, 2000, p_.at(2100), p_.at(2000));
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
  p_.text(zeroSuppressed(f(unit::Number), 3), 105, y);
  plain(unit::Operation, 320);
  plain(unit::Section, 390);
  sections::printSheetOrSubUnit(p_, f(unit::Sheet), 460, y);
  if (!isBlank(f(unit::Parcel))) p_.count(sections::formatParcel(f(unit::Sheet), f(unit::Parcel)), 530, y);
  sections::printSheetOrSubUnit(p_, f(unit::SubUnit), 690, y);
  sections::printUtilityAndClassification(p_, r, y);

  // The address stays in address_ until ListPages::addressLine prints it during the reference
  // passes.
  address_.take(r);

  p_.verticalLine(1, 100, p_.at(2050), p_.at(2000));
  p_.verticalLine(1, 2000, p_.at(2050), p_.at(2000));
  p_.row();
  unitNextRowY_ = p_.at(2010);
  // startUnit runs after the row is drawn, so the references and utilities collected next belong
  // to this unit.
  startUnit();
}

void UnitsSection::printUnitReference(std::size_t k, int drop) {
  const int y = p_.at(2010) - drop;
  sections::printListedReference(p_, references_.at(k), sections::kReferenceColumns, y);
  sections::printContinuedNote(p_, unitNumber_, y);
}

void UnitsSection::printCommonUtility(std::size_t k, int drop) {
  // Utilities drop from unitNextRowY_, which is fixed when the row or page starts, rather than
  // from the current at(2010).
  const int y = unitNextRowY_ - drop;
  sections::printListedReference(p_, utilities_.at(k), sections::kUtilityColumns, y);
  sections::printContinuedNote(p_, unitNumber_, y);
}

void UnitsSection::printAddressRecord() { sections::printFurtherAddresses(p_); }

void UnitsSection::collectUnitReferences() {
  const std::string r = p_.rec().substr(0, records::kLength);
  for (std::size_t g = 1; g <= reference::Entries.count; ++g) {
    const std::string s = entryOf(r, reference::Entries, g);
    if (reference::isEmpty(s)) continue;
    const std::string sheet = fieldOf(s, reference::Sheet), parcel = fieldOf(s, reference::Parcel);
    references_.push_back(
        sections::listedReference(s, isBlank(parcel) ? std::string(10, ' ') : referenceParcel(sheet, parcel)));
  }
  // Starting at 1 marks the list as collected, even when no entry was found.
  nextReference_ = 1;
}

void UnitsSection::collectCommonUtilities() {
  const std::string r = p_.rec().substr(0, records::kLength);
  for (std::size_t g = 1; g <= utility::Entries.count; ++g) {
    const std::string s = entryOf(r, utility::Entries, g);
    if (!utility::isEmpty(s)) utilities_.push_back(sections::listedUtility(s));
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
  address_.clear();
}

// The drawing of the reference passes, which the page plan runs.
class UnitsSection::ListPages {
 public:
  // ListPages is the set of callbacks the page plan calls for breaks, headings, entries at a given
  // drop, frames and closing lines.
  explicit ListPages(UnitsSection& units) : s_(units), p_(units.p_) {}
  void checkPageBreak(int limit) { p_.checkPageBreak(limit); }
  // After a break the heading redraws, and unitNextRowY_ moves to the new page's first row so that
  // utilities line up with the references there.
  void pageOpened() {
    s_.printUnitsHeading();
    s_.unitNextRowY_ = p_.at(2010);
    p_.bold9();
  }
  void reference(int k, int drop) { s_.printUnitReference(static_cast<std::size_t>(k), drop); }
  void utility(int k, int drop) { s_.printCommonUtility(static_cast<std::size_t>(k), drop); }
  // openFrame keeps the frame's top, so closeFrame can draw both sides from it down to the current
  // at(2000).
  void openFrame() { frameTop_ = p_.at(2050); }
  void closeFrame() {
    p_.verticalLine(1, 100, frameTop_, p_.at(2000));
    p_.verticalLine(1, 2000, frameTop_, p_.at(2000));
  }
  void addressLine() { s_.address_.print(s_.p_); }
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
  // unitNumber_ is taken from the frame record's PartNumber, and printContinuedNote shows it on
  // later pages.
  unitNumber_ = fieldOf(p_.rec(), records::frame::PartNumber);
}

void UnitsSection::printSeparator() {
  // A thin line between units, a full one after the last.
  if (!p_.ofDocument()) return;
  p_.horizontalLine(p_.type() == records::recordtype::Unit ? 0 : 1, 100, 2000, p_.at(2050));
}

}  // namespace engine::previous
