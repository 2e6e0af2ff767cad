#pragma once
// The page plan of the form sections, the same in the unified form and in the
// previous documents, for their printers and their page counters: rows of 5 mm
// counted from the top of the sections' area, each block going to a new page
// when the rows used have reached its limit, and the offsets every base y is
// moved by.

#include <string>
#include <string_view>

#include "engine/core/records/Reference.h"
#include "engine/core/records/Unit.h"
#include "engine/core/text/TextRules.h"

namespace engine::formrows {

// Row limits of the sections.
inline constexpr int kHolderLimit = 41;
inline constexpr int kUnitLimit = 43;
inline constexpr int kCommonPartLimit = 42;
inline constexpr int kNotesLimit = 40;
inline constexpr int kDeedsLimit = 39;

inline constexpr int kRowHeight = 50;
// The space left above a block that follows another: the deeds, the
// declarations, the office box.
inline constexpr int kBlockGap = 30;
inline constexpr int kNewPageOffset = 340;  // base y moved up on pages the break opens

// The rows each step takes.
inline constexpr int kLineRows = 1;          // a unit line, an address line, a common part
inline constexpr int kHoldersStripRows = 1;  // once a page, above its first holder
inline constexpr int kHolderRows = 4;
inline constexpr int kUnitsTitleRows = 3;  // the title band with the column headings
inline constexpr int kUnitsAddressHeadingRows = 1;
inline constexpr int kCommonPartsHeadingRows = 2;
inline constexpr int kDeedsHeadingRows = 2;
inline constexpr int kDeedRows = 3;  // whatever the deeds print

// An entry of a unit's further addresses takes a row unless its street, past
// its prefix and up to its first double blank, and its three numbers, leading
// zeros of an all-digit number dropped, are all blank.
inline bool addressEntryTakesRow(std::string_view entry) {
  namespace address = records::address;
  const std::string street = records::fieldOf(entry, address::Address);
  const std::string_view text = records::unit::addressText(street);
  if (!records::isBlank(text.substr(0, text.find("  ")))) return true;
  for (const records::Field& civic : {address::Civic1, address::Civic2, address::Civic3}) {
    const std::string number = records::fieldOf(entry, civic);
    if (!records::isBlank(allDigits(number) ? blankLeadingZeros(number) : number)) return true;
  }
  return false;
}

// What the pages have used. Every y drawn is a base y converted with at().
class SectionRows {
 public:
  int at(int base) const { return base + pageOffset - rowOffset; }

  // Sets the row limit; true when the rows used reach it and a new page starts.
  // The common parts' heading flag survives the break: their section clears it.
  bool breakPage(int limit) {
    rowLimit = limit;
    newPage = rowLimit <= rowsUsed;
    if (!newPage) return false;
    rowsUsed = 0;
    pageOffset = kNewPageOffset;
    rowOffset = 0;
    holdersHeadingDone = unitsHeadingDone = false;
    return true;
  }

  // One row of a list: a unit, an address, a common part; or a block's title.
  void row() {
    rowOffset += kRowHeight;
    rowsUsed += kLineRows;
  }
  // The holders' title band, above the page's first holder block.
  void holdersTitle() {
    holdersHeadingDone = true;
    rowsUsed += kHoldersStripRows;
    rowOffset += kRowHeight;
  }
  void holderBlock() {
    rowOffset += kHolderRows * kRowHeight;
    rowsUsed += kHolderRows;
  }
  void afterHolders() {
    if (holdersHeadingDone) rowOffset += 30;
  }
  // The units heading in two steps: the title band with the column headings,
  // then the address headings that close it.
  void unitsTitle() {
    rowsUsed += kUnitsTitleRows;
    rowOffset += kRowHeight;
  }
  void unitsHeadingEnd() {
    unitsHeadingDone = true;
    rowsUsed += kUnitsAddressHeadingRows;
    rowOffset += kRowHeight;
  }
  void commonPartsHeading() {
    commonPartsHeadingDone = true;
    rowsUsed += kCommonPartsHeadingRows;
    rowOffset += kRowHeight;
  }
  // The common parts that stopped at an empty entry leave a gap.
  void afterCommonParts(int entry, int entries) {
    if (entry >= 1 && entry <= entries) rowOffset += 80;
  }
  // The notes frame: `lines` rows, whatever the notes fill.
  void notesText(int lines) {
    rowOffset += lines * kRowHeight;
    rowsUsed += lines;
  }
  void deedsHeadings() {
    rowsUsed += kDeedsHeadingRows;
    rowOffset += 2 * kRowHeight;
  }
  void deedRow() { rowOffset += kRowHeight; }
  void deedsEnd(int printed) {
    rowOffset += kRowHeight * (kDeedRows - printed) + kRowHeight;
    rowsUsed += kDeedRows;
  }

  // Whole blocks, for what counts them without drawing.
  void holderRows() {
    if (!holdersHeadingDone) holdersTitle();
    holderBlock();
  }
  void unitsHeadingRows() {
    if (unitsHeadingDone) return;
    unitsTitle();
    unitsHeadingEnd();
  }
  void notesRows(int lines) {
    row();  // the title
    notesText(lines);
  }
  void deedsRows() {
    row();  // the title
    deedsHeadings();
    deedsEnd(0);  // the rows the deeds print are part of the block's three
  }

  int rowsUsed = 0;
  int rowLimit = 0;
  int rowOffset = 0;
  int pageOffset = 0;
  bool holdersHeadingDone = false;
  bool unitsHeadingDone = false;
  bool commonPartsHeadingDone = false;
  bool newPage = false;
};

// The page break of a block that prints no note of a continued list (the notes
// and the blocks after them): taken at once, nothing is left pending for a
// list's note. `form` gives checkPageBreak(limit).
template <typename Form>
void blockBreak(SectionRows& rows, Form& form, int limit) {
  form.checkPageBreak(limit);
  rows.newPage = false;
}

// Common parts, entry by entry until the first empty one; a record whose
// first reference is blank ends them at once. `current()` is the record the
// section takes next, or nullptr once the section's records end; `form` gives
//   next(), commonPartsPageEnd() (the line under a full page's rows),
//   checkPageBreak(limit), commonPartsHeading(), commonPart(entry).
// Returns the entry the section stopped at (past the last one: entries + 1).
template <typename Form, typename Current>
int planCommonParts(SectionRows& rows, Form& form, Current current) {
  const int entries = static_cast<int>(records::commonpart::Entries.count);
  int entry = 0;
  bool ended = false;
  for (const std::string* record = current(); record && !ended; record = current()) {
    if (records::isBlank(records::fieldOf(*record, records::commonpart::Head))) break;
    rows.rowLimit = kCommonPartLimit;
    const std::string taken = *record;
    for (entry = 1; entry <= entries; ++entry) {
      // A full page breaks before the entry is looked at.
      if (rows.rowLimit <= rows.rowsUsed) form.commonPartsPageEnd();
      form.checkPageBreak(rows.rowLimit);
      if (rows.newPage) rows.commonPartsHeadingDone = rows.newPage = false;
      const std::string part =
          records::entryOf(taken, records::commonpart::Entries, static_cast<std::size_t>(entry));
      if (records::commonpart::isEmpty(part)) {
        ended = true;
        break;
      }
      if (!rows.commonPartsHeadingDone) form.commonPartsHeading();
      form.commonPart(part);
    }
    form.next();
  }
  return entry;
}

}  // namespace engine::formrows
