/*
 * Prints a model's units list under one of two layouts, which set the heading frame, its raise on
 * later pages, the extra columns and the parcel and address rules. printUnitLine prints a unit's
 * row, takes its address and empties the lists. addReferences and addUtilities then gather entries
 * from the following records and pass their counts to lists_. The heading is skipped while the
 * page's unitsHeadingDone is set, and every line goes through p_, so closingLine follows it.
 */
#include "engine/form_sections/UnitsSection.h"

#include "engine/core/text/TextRules.h"
#include "engine/form_sections/FormRecords.h"
#include "engine/form_sections/PageTexts.h"

namespace engine::sections {

using namespace formrecords;

namespace {

constexpr FrameLine kTitleBandLine{0, 105, 2100, 2000, 2100};
constexpr FrameLine kSidesUnderRow[] = {{1, 100, 2050, 100, 2000}, {1, 2000, 2050, 2000, 2000}};
constexpr FrameLine kUnifiedUnderTitle[] = {{1, 100, 2010, 2000, 2010}};
constexpr FrameLine kPreviousUnderAddresses[] = {
    {1, 100, 2000, 2000, 2000}, {1, 100, 2100, 100, 2000}, {1, 2000, 2100, 2000, 2000}};

}  // namespace

// On pages after the model's first the unified form's frame stands 50 higher
// than its texts.
const UnitsLayout kUnifiedFormUnits{
    {{{1, 100, 2150, 2000, 2150},
      {0, 100, 2050, 2000, 2050},
      {1, 100, 2150, 100, 2050},
      {1, 2000, 2150, 2000, 2050}}},
    50,
    kSidesUnderRow,
    kUnifiedUnderTitle,
    kSidesUnderRow,
    true,
    true,
    false,
    kUnifiedFormAddress,
};
// This layout has no raise on later pages and no lines under the columns or the title; three lines
// after the address headings close the heading instead.
const UnitsLayout kPreviousDocumentUnits{
    {{{1, 100, 2150, 2000, 2150},
      {0, 100, 2050, 2000, 2050},
      {1, 100, 2150, 100, 2050},
      {1, 2000, 2050, 2000, 2150}}},
    0,
    {},
    {},
    kPreviousUnderAddresses,
    false,
    false,
    true,
    kPreviousDocumentAddress,
};

// The raise is added to the base y before at() converts it. Drawing through p_.line keeps this
// line as the last one drawn.
void UnitsSection::line(const FrameLine& l, int raise) {
  p_.line(BoxSpec{l.value, l.x1, p_.at(l.y1 + raise), l.x2, p_.at(l.y2 + raise)});
}

void UnitsSection::printHeading() {
  if (p_.unitsHeadingDone) return;
  // The frame moves by the layout's raise only on a page whose pageOffset is non-zero.
  const int raise = p_.pageOffset != 0 ? layout_.laterPagesRaise : 0;
  for (const FrameLine& l : layout_.frame) line(l, raise);
  line(kTitleBandLine);

  p_.bold9();
  p_.table(unitsHeading(), p_.at(0));
  p_.roman8();
  p_.table(unitsColumnHeadings(), p_.at(0));
  for (const FrameLine& l : layout_.underColumns) line(l);
  p_.unitsTitle();
  for (const FrameLine& l : layout_.underTitle) line(l);

  p_.roman8();
  // The address headings stand on one line, whatever their stored y.
  p_.tableAt(unitAddressHeadings(), p_.at(kUnitAddressHeadingY));
  for (const FrameLine& l : layout_.underAddresses) line(l);
  p_.unitsHeadingEnd();
}

bool UnitsSection::noParcel(std::string_view number, std::string_view parcel9) const {
  // Under the zero-denominator rule a parcel is missing when its number is blank and the bytes
  // after the number's width are "0000"; otherwise only an all-blank parcel is missing.
  if (layout_.zeroDenominatorIsNoParcel) return isBlank(number) && parcel9.substr(number.size()) == "0000";
  return isBlank(parcel9);
}

void UnitsSection::printUnitLine() {
  if (p_.file.atEnd()) return p_.fail(msg::kModelIncomplete);
  const std::string rec = p_.rec().substr(0, records::kLength);
  auto f = [&](const Field& field) { return fieldOf(rec, field); };
  const int y = p_.at(2010);
  p_.bold9();

  // Kept for the continued note printed when the lists run over a page break.
  unitNumber_ = f(unit::Number);
  p_.text(zeroSuppressed(unitNumber_, 3), 105, y);
  if (layout_.extraColumns) {
    const std::string special = f(unit::SpecialPart);
    if (special == "A      ")
      p_.text("BCNC", 160, y);
    else if (special == "0000000")
      p_.text("BCC", 160, y);
  }
  const std::string operation = f(unit::Operation);
  // With the extra columns, ShowAsR "1" prints "R" in place of a given operation; a blank
  // operation still prints nothing.
  if (!isBlank(operation)) p_.text(layout_.extraColumns && f(unit::ShowAsR) == "1" ? "R" : operation, 320, y);
  const std::string section = f(unit::Section);
  if (!isBlank(section)) p_.text(section, 390, y);
  const std::string sheet = f(unit::Sheet);
  printSheetOrSubUnit(p_, sheet, 460, y);
  if (!noParcel(f(unit::ParcelNumber), f(unit::Parcel)))
    p_.count(formatParcel(sheet, f(unit::Parcel)), 530, y);
  printSheetOrSubUnit(p_, f(unit::SubUnit), 690, y);
  printUtilityAndClassification(p_, rec, y);
  if (layout_.extraColumns) {
    const std::string rendita = f(unit::Rendita);
    if (!isBlank(rendita) && !allChar(rendita, '0')) p_.text(formatRendita(rendita), 1630, y);
    const std::string form = f(unit::BuildingFormRef);
    if (!isBlank(form) && form != "0000") p_.text("SI", 1850, y);
    const std::string plan = f(unit::FloorPlanRef);
    if (!isBlank(plan) && plan != "0000000") p_.text("SI", 1930, y);
  }

  // The address row comes after the lists.
  address_.take(rec);

  for (const FrameLine& l : kSidesUnderRow) line(l);
  p_.row();
  // The lists start on the row below the unit line, and the previous unit's lists are dropped
  // here, so references and utilities must be added after this call.
  listsY_ = p_.at(2010);
  resetLists();
}

void UnitsSection::addReferences() {
  const std::string rec = p_.rec().substr(0, records::kLength);
  const std::size_t before = references_.size();
  for (std::size_t k = 1; k <= reference::Entries.count; ++k) {
    const std::string entry = entryOf(rec, reference::Entries, k);
    // Empty entries are skipped rather than ending the loop, and only the number this record added
    // is passed to lists_.
    if (reference::isEmpty(entry)) continue;
    const std::string parcel = fieldOf(entry, reference::Parcel);
    references_.push_back(listedReference(entry, noParcel(fieldOf(entry, reference::ParcelNumber), parcel)
                                                     ? std::string(10, ' ')
                                                     : formatParcel(fieldOf(entry, reference::Sheet), parcel,
                                                                    layout_.referencesKeepNineDigits)));
  }
  lists_.addReferences(static_cast<int>(references_.size() - before));
}

void UnitsSection::addUtilities() {
  const std::string rec = p_.rec().substr(0, records::kLength);
  const std::size_t before = utilities_.size();
  for (std::size_t k = 1; k <= utility::Entries.count; ++k) {
    const std::string entry = entryOf(rec, utility::Entries, k);
    if (!utility::isEmpty(entry)) utilities_.push_back(listedUtility(entry));
  }
  lists_.addUtilities(static_cast<int>(utilities_.size() - before));
}

void UnitsSection::closeUnit(bool another) { p_.horizontalLine(another ? 0 : 1, 100, 2000, p_.at(2050)); }

void UnitsSection::resetLists() {
  references_.clear();
  utilities_.clear();
  lists_ = {};
}

// resetLists alone keeps the address slots. clearUnit also returns them to blanks, so the next
// unit's blank fields do not inherit this unit's values.
void UnitsSection::clearUnit() {
  resetLists();
  address_.clear();
}

}  // namespace engine::sections
