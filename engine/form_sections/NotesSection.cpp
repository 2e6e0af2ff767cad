/*
 * Draws Quadro D's notes frame and the deeds table for both printers. NotesLayout chooses the row
 * count, the deeds' raise, the title rule, the capitals and the number editing. keepDeeds hands
 * over the rows and printDeeds uses them up: it prints up to the first blank row and then clears
 * the kept rows. A second printDeeds without a new keepDeeds therefore prints an empty table.
 */
#include "engine/form_sections/NotesSection.h"

#include <algorithm>

#include "engine/core/text/InitialCapitals.h"
#include "engine/core/text/TextRules.h"
#include "engine/form_sections/FormRecords.h"
#include "engine/form_sections/PageTexts.h"

namespace engine::sections {

using namespace formrecords;

namespace {

// The seat's name in initial capitals, its province kept.
std::string capitalisedSeat(const std::string& seat) {
  // Everything before '(' is the name. The bracket and the three bytes after it are kept as they
  // stand, so "ROMA (RM)" prints as "Roma (RM)".
  const auto open = seat.find('(');
  const std::string name = seat.substr(0, open);
  std::string shown(upToTwoBlanks(capitaliseWords(lowerCase(rt::padded(name, 52)), 52)));
  shown += ' ';
  if (open != std::string::npos) shown += seat.substr(open, 4);
  return shown;
}

}  // namespace

void NotesSection::printTitle() {
  p_.box(BoxSpec{1, 100, p_.at(2020), 2000, p_.at(1970)});
  // The second box is sized for notesLines rows whatever the notes hold, so the frame's height is
  // fixed for each printer.
  p_.box(BoxSpec{1, 100, p_.at(1970), 2000, p_.at(1970 - layout_.notesLines * formrows::kRowHeight)});
  p_.bold9();
  p_.titles(notesTitle(), p_.at(0));
  p_.row();
}

void NotesSection::printLines(std::span<const std::string> lines) {
  p_.bold9();
  int y = p_.at(1980);
  // Lines past notesLines are dropped. notesText still gets the full row count, so the page moves
  // down by the whole frame.
  const std::size_t shown = std::min(lines.size(), static_cast<std::size_t>(layout_.notesLines));
  for (std::size_t i = 0; i < shown; ++i, y -= formrows::kRowHeight)
    if (!isBlank(lines[i])) p_.text(lines[i], 120, y);
  p_.notesText(layout_.notesLines);
}

void NotesSection::printDeeds() {
  const int raise = layout_.deedsRaise;
  // With a raise of 50 (previous documents) the title box stands above the table box. With 0
  // (unified form) both start at 2020 and the title sits inside the table's frame.
  p_.box(BoxSpec{1, 100, p_.at(2020 + raise), 2000, p_.at(1970 + raise)});
  p_.box(BoxSpec{1, 100, p_.at(2020), 2000, p_.at(1720)});
  p_.bold9();
  p_.titles(deedTitlesTitle(), p_.at(raise));
  p_.row();
  if (layout_.deedsTitleRule) p_.horizontalLine(0, 105, 2000, p_.at(1920));
  p_.roman8();
  p_.table(deedTitleColumnHeadings(), p_.at(raise - kQuadroDHeadingDrop));
  p_.deedsHeadings();

  p_.bold9();
  int printed = 0;
  for (const DeedRow& row : deeds_) {
    // The first row with a blank first unit ends the table, so a filled row after a blank one
    // never prints.
    if (row.blank()) break;
    printDeedRow(row);
    p_.deedRow();
    ++printed;
  }
  p_.deedsEnd(printed);
  // Clearing the kept rows makes each keepDeeds serve a single printDeeds.
  deeds_ = {};
}

// A listed deed's dates always hold their slashes, so they always print.
void NotesSection::printDeedRow(const DeedRow& row) {
  const int y = p_.at(1980 + layout_.deedsRaise);
  auto unitNumber = [&](const std::string& value, int x) {
    if (!allDigits(value))
      p_.text(value, x, y);
    else
      p_.count(layout_.editsUnitNumbers ? zeroSuppressed(value, 3) : value, x, y);
  };
  auto plain = [&](const std::string& value, int x) {
    if (!isBlank(value)) p_.text(value, x, y);
  };
  auto named = [&](const std::string& value, std::size_t length, int x) {
    // With capitals on, the value is lowered first and then capitalised word by word within its
    // field length.
    if (!isBlank(value)) p_.text(layout_.capitals ? capitaliseWords(lowerCase(value), length) : value, x, y);
  };
  unitNumber(row.firstUnit, 125);
  // Only the last unit is optional here, because printDeeds never passes a row whose first unit is
  // blank.
  if (!isBlank(row.lastUnit)) unitNumber(row.lastUnit, 185);
  named(row.kind, 25, 245);
  plain(row.effectiveDate, 625);
  plain(row.repertory, 755);
  named(row.notary, 20, 870);
  if (!isBlank(row.seat)) p_.text(layout_.capitals ? capitalisedSeat(row.seat) : row.seat, 1175, y);
  plain(row.volume, 1695);
  plain(row.registrationDate, 1865);
}

}  // namespace engine::sections
