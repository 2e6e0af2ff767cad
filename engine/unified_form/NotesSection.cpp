/*
 * Prints Quadro D from the model's type '9' records. printNotes draws the notes frame, keeps the
 * deed rows carried by the first '9', joins its notes with the continuation in a following '9',
 * wraps the text and prints it one line per row. printDeeds then prints the kept rows, so it must
 * run after printNotes: rows_ is filled only there.
 */
#include "engine/unified_form/NotesSection.h"

#include <cstring>

#include "engine/core/text/WordWrap.h"
#include "engine/core/plans/UnifiedFormRows.h"
#include "engine/form_sections/FormRecords.h"
#include "engine/core/text/TextRules.h"
#include "engine/core/text/InitialCapitals.h"
#include "engine/form_sections/PageTexts.h"

namespace engine::uf {

namespace {
// Must agree with the width written as '1','0','0' in the wrap request; the static_assert below
// ties the two.
constexpr int kNotesWidth = 100;
using formrows::kNotesLines;
}  // namespace

// A block's frame and title row; the body's frame starts at `bodyTop`.
void NotesSection::blockTitle(int bodyTop, const PageTextTable& title) {
  p_.box(BoxSpec{1, 100, p_.at(2020), 2000, p_.at(1970)});
  // The body frame ends at 1720 for both blocks: notes pass 1970 so it starts under the title row,
  // deeds pass 2020 so it also encloses the title.
  p_.box(BoxSpec{1, 100, p_.at(bodyTop), 2000, p_.at(1720)});
  p_.bold9();
  p_.titles(title, p_.at(0));
  p_.row();
}

void NotesSection::printNotes() {
  blockTitle(1970, notesTitle());

  p_.bold9();
  constexpr int x = 120;
  int y = p_.at(1980);
  const std::string first = p_.file.record();
  const std::string firstPart = fieldOf(first, notes::FirstPart);
  // Deed rows are taken only when the deeds head is filled; otherwise rows_ keeps what it held, so
  // printDeeds prints nothing new.
  if (!isBlank(fieldOf(first, notes::DeedsHead))) rows_ = deedRowsOf(first, p_.job);

  p_.file.readNext();
  // The end of the file is accepted here (notes without a continuation); any other read failure
  // stops the form. A record of another type stays current for the caller.
  if (!p_.file.ok() && !p_.file.atEnd()) return p_.fail(msg::kModelIncomplete);
  if (p_.file.ok() && p_.file.type() == recordtype::Notes) {
    const std::string all = lowerCase(firstPart + fieldOf(p_.file.record(), notes::Continuation));
    char text[kWrapTextSize];
    // The wrapper reads a fixed buffer, so the joined text is laid over blanks.
    std::memset(text, ' ', sizeof text);
    std::memcpy(text, all.data(), all.size());
    WrapRequest request{{'1', '0', '0'}};
    static_assert(kNotesWidth == 100);
    WrappedLines lines;
    std::memset(&lines, ' ', sizeof lines);
    wrapText(request, text, lines);
    for (int i = 0; i < kNotesLines; ++i) {
      const std::string_view line(lines.line[i], 150);
      // Each wrapped line is 150 bytes; the first blank one ends the notes, and each printed line
      // is 50 units lower than the one before.
      if (isBlank(line)) break;
      p_.text(line, x, y);
      y -= 50;
    }
  } else if (!isBlank(firstPart)) {
    // Without a continuation record the first part goes on one line, unwrapped.
    p_.text(lowerCase(firstPart), x, y);
  }
  p_.notesText(kNotesLines);
}

void NotesSection::printDeeds() {
  blockTitle(2020, deedTitlesTitle());
  p_.horizontalLine(0, 105, 2000, p_.at(1920));
  p_.roman8();
  p_.table(deedTitleColumnHeadings(), p_.at(-kQuadroDHeadingDrop));
  p_.deedsHeadings();

  p_.bold9();
  int printed = 0;
  for (const DeedRow& row : rows_) {
    // The first blank row ends the list: rows after it are never printed, and deedsEnd gets only
    // the count printed.
    if (row.blank()) break;
    printDeedRow(row);
    p_.deedRow();
    ++printed;
  }
  p_.deedsEnd(printed);
}

void NotesSection::printDeedRow(const DeedRow& row) {
  const int y = p_.at(1980);
  auto unitNumber = [&](const std::string& value, int x) {
    // All-digit unit numbers go through count, anything else as plain text.
    if (allDigits(value)) p_.count(value, x, y);
    else p_.text(value, x, y);
  };
  unitNumber(row.firstUnit, 125);
  if (!isBlank(row.lastUnit)) unitNumber(row.lastUnit, 185);
  if (!isBlank(row.kind)) p_.text(capitaliseWords(lowerCase(row.kind), 25), 245, y);
  if (!isBlank(row.effectiveDate)) p_.text(row.effectiveDate, 625, y);
  if (!isBlank(row.repertory)) p_.text(row.repertory, 755, y);
  if (!isBlank(row.notary)) p_.text(capitaliseWords(lowerCase(row.notary), 20), 870, y);
  if (!isBlank(row.seat)) {
    const auto open = row.seat.find('(');
    const std::string name = row.seat.substr(0, open);
    std::string shown(upToTwoBlanks(capitaliseWords(lowerCase(rt::padded(name, 52)), 52)));
    shown += ' ';
    // After the name and a blank, at most four characters from '(' are kept, e.g. "(RM)"; a seat
    // without '(' prints its whole value followed by the blank.
    if (open != std::string::npos) shown += row.seat.substr(open, 4);
    p_.text(shown, 1175, y);
  }
  if (!isBlank(row.volume)) p_.text(row.volume, 1695, y);
  if (!isBlank(row.registrationDate)) p_.text(row.registrationDate, 1865, y);
}

}  // namespace engine::uf
