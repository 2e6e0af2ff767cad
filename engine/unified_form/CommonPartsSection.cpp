/*
 * Prints the common-parts section of a form from records holding up to seven entries each.
 * printRecord walks a record's entries, turning the page when the row limit is reached and drawing
 * the heading again on the new page. It then prints one framed row per entry. The first empty
 * entry sets ended_, and later calls then print nothing. close adds spacing and the section's
 * closing line.
 */
#include "engine/unified_form/CommonPartsSection.h"

#include "engine/core/UnifiedFormRows.h"
#include "engine/unified_form/FormRecords.h"
#include "engine/core/text/TextRules.h"
#include "engine/core/text/NumberOverDenominator.h"
#include "engine/unified_form/PageTexts.h"

namespace engine::uf {

void CommonPartsSection::printRecord() {
  const std::string rec = p_.file.record();
  // entry_ restarts at 1 for each record. It ends at 8 when all seven entries print, or at the
  // index of the empty entry.
  for (entry_ = 1; entry_ <= 7 && !ended_;) {
    if (p_.rowsUsed >= p_.rowLimit) {
      // Closes the frame of the rows above before the page turns.
      p_.horizontalLine(1, p_.lastLine().x1, 100, p_.lastLine().y2);
      // headerShown_ is cleared only when takePageBreak reports a page turn, so the heading comes
      // back once per page.
      if (p_.takePageBreak(formrows::kCommonPartLimit)) headerShown_ = false;
    }
    const std::string entry = entryOf(rec, commonpart::Entries, static_cast<std::size_t>(entry_));
    if (commonpart::isEmpty(entry)) {
      ended_ = true;
      break;
    }
    if (!headerShown_) heading();
    row(entry);
    ++entry_;
  }
}

void CommonPartsSection::heading() {
  p_.box(BoxSpec{1, 100, p_.at(2020), 2000, p_.at(1970)});
  p_.bold9();
  for (const auto& title : commonPartsTitle()) p_.text(title.text, title.x, p_.at(title.y));
  p_.roman8();
  p_.table(commonPartsColumnHeadings(), p_.at(-kQuadroDHeadingDrop));
  headerShown_ = true;
  p_.rowsUsed += formrows::kCommonPartsHeadingRows;
  const int y1 = p_.at(1970);
  p_.downOffset += 50;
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
    if (allDigits(value)) p_.count(value, x, y);
    else p_.text(value, x, y);
  };
  part(commonpart::Sheet, 205);
  // Printed when ParcelNumber is not blank, though the value shown is the Parcel field passed
  // through numberOverDenominator.
  if (!isBlank(fieldOf(entry, commonpart::ParcelNumber)))
    p_.count(numberOverDenominator(fieldOf(entry, commonpart::Parcel)), 275, y);
  part(commonpart::SubUnit, 455);
  const std::string floor1 = fieldOf(entry, commonpart::Floor1);
  // The three floor fields are joined with single spaces, and only when the first is not blank.
  if (!isBlank(floor1))
    p_.text(floor1 + " " + fieldOf(entry, commonpart::Floor2) + " " + fieldOf(entry, commonpart::Floor3),
            555, y);
  // Each row is a band 50 units deep that adds kLineRows to rowsUsed, framed by side lines at x
  // 100 and 2000.
  const int y1 = p_.at(1970);
  p_.downOffset += 50;
  p_.rowsUsed += formrows::kLineRows;
  const int y2 = p_.at(1970);
  p_.verticalLine(1, 100, y1, y2);
  p_.verticalLine(1, 2000, y1, y2);
}

void CommonPartsSection::close() {
  // Adds 80 units of space once printRecord has set entry_ into 1 to 8.
  if (entry_ >= 1 && entry_ <= 8) p_.downOffset += 80;
  if (p_.rowsUsed != 0) p_.horizontalLine(1, p_.lastLine().x1, 100, p_.lastLine().y2);
}

}  // namespace engine::uf
