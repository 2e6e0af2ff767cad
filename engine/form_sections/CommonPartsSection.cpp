/*
 * Draws Quadro D's common-parts table: heading frames the title and column headings, row prints
 * one entry's section, sheet, parcel, sub-unit and floors at fixed x positions, and closeRows
 * draws the bottom rule. Heading and row each read the page's y before and after the page's own
 * advance call (commonPartsHeading, row) and draw the two side borders over that span. The borders
 * therefore grow row by row.
 */
#include "engine/form_sections/CommonPartsSection.h"

#include "engine/core/text/NumberOverDenominator.h"
#include "engine/core/text/TextRules.h"
#include "engine/form_sections/FormRecords.h"
#include "engine/form_sections/PageTexts.h"

namespace engine::sections {

using namespace formrecords;

void CommonPartsSection::heading() {
  p_.box(BoxSpec{1, 100, p_.at(2020), 2000, p_.at(1970)});
  p_.bold9();
  p_.titles(commonPartsTitle(), p_.at(0));
  p_.roman8();
  p_.table(commonPartsColumnHeadings(), p_.at(-kQuadroDHeadingDrop));
  const int y1 = p_.at(1970);
  p_.commonPartsHeading();
  const int y2 = p_.at(1970);
  p_.verticalLine(1, 100, y1, y2);
  p_.verticalLine(1, 2000, y1, y2);
  p_.horizontalLine(0, 2000, 100, y2);
}

void CommonPartsSection::row(const std::string& entry) {
  p_.bold9();
  const int y = p_.at(1930);
  const std::string section = fieldOf(entry, commonpart::Section);
  if (!isBlank(section)) p_.text(section, 105, y);
  // Sheet and sub-unit: right-aligned in 4 when made of digits.
  auto part = [&](const Field& field, int x) {
    const std::string value = fieldOf(entry, field);
    if (isBlank(value)) return;
    if (allDigits(value))
      p_.count(editsNumbers_ ? zeroSuppressed(value, 4) : value, x, y);
    else
      p_.text(value, x, y);
  };
  part(commonpart::Sheet, 205);
  // The parcel prints only when its number part is filled, and then as number over denominator
  // built from the whole parcel field.
  if (!isBlank(fieldOf(entry, commonpart::ParcelNumber)))
    p_.count(numberOverDenominator(fieldOf(entry, commonpart::Parcel)), 275, y);
  part(commonpart::SubUnit, 455);
  // The three floor fields are joined with single blanks, but only when the first one is filled.
  const std::string floor1 = fieldOf(entry, commonpart::Floor1);
  if (!isBlank(floor1))
    p_.text(floor1 + " " + fieldOf(entry, commonpart::Floor2) + " " + fieldOf(entry, commonpart::Floor3), 555,
            y);
  const int y1 = p_.at(1970);
  p_.row();
  const int y2 = p_.at(1970);
  p_.verticalLine(1, 100, y1, y2);
  p_.verticalLine(1, 2000, y1, y2);
}

// Takes its end and height from the last line drawn, which is the right border that row or heading
// drew last, so it must come straight after one of them.
void CommonPartsSection::closeRows() { p_.horizontalLine(1, p_.lastLine().x1, 100, p_.lastLine().y2); }

}  // namespace engine::sections
