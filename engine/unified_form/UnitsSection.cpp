/*
 * Fills Quadro U. printHeading draws the frame and headings, printUnitLine prints a type '3'
 * record's line and stores its address for after the lists, and addReferenceRows and
 * addUtilityRows keep the filled entries of '4' and '5' records in two lists, telling lists_ how
 * many each record added. clearUnit empties lists and address before the next unit; formatRendita
 * edits the amount shown on the unit line.
 */
#include "engine/unified_form/UnitsSection.h"

#include "engine/core/plans/UnifiedFormRows.h"
#include "engine/form_sections/FormRecords.h"
#include "engine/core/text/TextRules.h"
#include "engine/form_sections/PageTexts.h"

namespace engine::uf {

std::string formatRendita(std::string_view cents10) {
  const std::string digits = rt::padded(cents10, 10);
  // ZZ.ZZZ.ZZZ,99: zeros and separators before the first significant digit
  // of the integer part are blanks.
  std::string out;
  bool significant = false;
  // Example: "0001234567" gives "    12.345,67". Positions 0–2 are leading zeros and blanks, and
  // the separator before position 2 is a blank; from position 3 the digits and the '.' before
  // position 5 are kept, and the last two digits follow the comma.
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == 2 || i == 5) out += significant ? '.' : ' ';
    const char c = digits[i];
    // A blank counts as a leading zero; after the first significant digit both are copied as they
    // are.
    if (!significant && (c == '0' || c == ' ')) {
      out += ' ';
      continue;
    }
    significant = true;
    out += c;
  }
  out += ',';
  out += digits.substr(8, 2);
  return out;
}

void UnitsSection::resetLists() {
  references_.clear();
  utilities_.clear();
  lists_ = {};
}

void UnitsSection::clearUnit() {
  resetLists();
  address_.clear();
}

void UnitsSection::printHeading() {
  // Once the heading is marked done, later calls draw nothing.
  if (p_.unitsHeadingDone) return;
  const int top = p_.at(p_.unitsFrameTop());
  const int bottom = p_.at(p_.unitsFrameBottom());
  p_.horizontalLine(1, 100, 2000, top);
  p_.horizontalLine(0, 100, 2000, bottom);
  p_.verticalLine(1, 100, top, bottom);
  p_.verticalLine(1, 2000, top, bottom);
  p_.horizontalLine(0, 105, 2000, p_.at(2100));

  p_.bold9();
  p_.table(unitsHeading(), p_.at(0));

  p_.roman8();
  p_.table(unitsColumnHeadings(), p_.at(0));
  p_.verticalLine(1, 100, p_.at(2050), p_.at(2000));
  p_.verticalLine(1, 2000, p_.at(2050), p_.at(2000));
  p_.unitsTitle();
  p_.horizontalLine(1, 100, 2000, p_.at(2010));

  p_.roman8();
  // The address headings stand on one line, whatever their stored y.
  p_.tableAt(unitAddressHeadings(), p_.at(kUnitAddressHeadingY));
  p_.verticalLine(1, 100, p_.at(2050), p_.at(2000));
  p_.verticalLine(1, 2000, p_.at(2050), p_.at(2000));
  p_.unitsHeadingEnd();
}

void UnitsSection::printUnitLine() {
  // A unit line expected at the end of the file means the model is incomplete.
  if (p_.file.atEnd()) return p_.fail(msg::kModelIncomplete);
  const std::string rec = p_.file.record();
  auto f = [&](const Field& field) { return fieldOf(rec, field); };
  const int y = p_.at(2010);
  p_.bold9();

  unitNumber_ = f(unit::Number);
  p_.text(zeroSuppressed(unitNumber_, 3), 105, y);
  const std::string special = f(unit::SpecialPart);
  // Only these two exact values of the special part print a label; any other prints nothing.
  if (special == "A      ") p_.text("BCNC", 160, y);
  else if (special == "0000000") p_.text("BCC", 160, y);
  const std::string operation = f(unit::Operation);
  // When ShowAsR is "1" the letter R stands in place of the operation code.
  if (!isBlank(operation)) p_.text(f(unit::ShowAsR) == "1" ? "R" : operation, 320, y);
  const std::string section = f(unit::Section);
  if (!isBlank(section)) p_.text(section, 390, y);
  const std::string sheet = f(unit::Sheet);
  printSheetOrSubUnit(p_, sheet, 460, y);
  // The parcel is skipped only when its number is blank and its denominator is "0000".
  if (!(isBlank(f(unit::ParcelNumber)) && f(unit::ParcelDenominator) == "0000"))
    p_.count(formatParcel(sheet, f(unit::Parcel)), 530, y);
  printSheetOrSubUnit(p_, f(unit::SubUnit), 690, y);
  printUtilityAndClassification(p_, rec, y);
  const std::string rendita = f(unit::Rendita);
  // A rendita that is blank or all zeros prints nothing.
  if (!isBlank(rendita) && !allChar(rendita, '0')) p_.text(formatRendita(rendita), 1630, y);
  const std::string form = f(unit::BuildingFormRef);
  // "SI" marks a filled reference: neither blank nor all zeros, here and for the floor plan.
  if (!isBlank(form) && form != "0000") p_.text("SI", 1850, y);
  const std::string plan = f(unit::FloorPlanRef);
  if (!isBlank(plan) && plan != "0000000") p_.text("SI", 1930, y);

  // The address row comes after the lists.
  address_.take(rec);

  p_.verticalLine(1, 100, p_.at(2050), p_.at(2000));
  p_.verticalLine(1, 2000, p_.at(2050), p_.at(2000));
  p_.row();
  // The unit's lists start on the row after its line.
  listsY_ = p_.at(2010);
}

void UnitsSection::addReferenceRows() {
  const std::string& rec = p_.file.record();
  const std::size_t before = references_.size();
  for (std::size_t k = 1; k <= reference::Entries.count; ++k) {
    const std::string entry = entryOf(rec, reference::Entries, k);
    // Empty entries are skipped, so the list holds only filled ones and the count passed on can be
    // smaller than the record's entries.
    if (reference::isEmpty(entry)) continue;
    // Ten blanks stand for the parcel under the same rule as the unit line's parcel.
    std::string parcel(10, ' ');
    if (!(isBlank(fieldOf(entry, reference::ParcelNumber)) &&
          fieldOf(entry, reference::ParcelDenominator) == "0000"))
      parcel = formatParcel(fieldOf(entry, reference::Sheet), fieldOf(entry, reference::Parcel));
    references_.push_back(listedReference(entry, std::move(parcel)));
  }
  lists_.addReferences(static_cast<int>(references_.size() - before));
}

void UnitsSection::addUtilityRows() {
  const std::string& rec = p_.file.record();
  const std::size_t before = utilities_.size();
  for (std::size_t k = 1; k <= utility::Entries.count; ++k) {
    const std::string entry = entryOf(rec, utility::Entries, k);
    // Utilities are taken without a parcel; only the filled entries are counted.
    if (!utility::isEmpty(entry)) utilities_.push_back(listedUtility(entry));
  }
  lists_.addUtilities(static_cast<int>(utilities_.size() - before));
}

}  // namespace engine::uf
