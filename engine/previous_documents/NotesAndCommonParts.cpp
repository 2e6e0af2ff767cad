// Quadro D of a previous document: common parts not censused, the notes and
// the deeds the holders' registration rests on.
#include <cstring>

#include "engine/core/NCU002.h"
#include "engine/core/NZAL04.h"
#include "engine/core/records/PreviousDocument.h"
#include "engine/core/records/Reference.h"
#include "engine/previous_documents/PreviousPages.h"
#include "engine/unified_form/CodeTables.h"
#include "engine/unified_form/FormText.h"

namespace engine::previous {

namespace {

using records::entryOf;
using records::fieldOf;
using rt::isBlank;
namespace commonpart = records::commonpart;
namespace deed = records::deed;
namespace previousnotes = records::previousnotes;

// The piece normalised over `length` bytes, up to its first double blank.
std::string normalised(std::string_view piece, const char (&length)[3]) {
  // The piece is laid over 400 blanks for NCU002 with its three-digit length; only the first 150
  // bytes are then cut at their first double blank.
  char text[400];
  std::memset(text, ' ', sizeof text);
  std::memcpy(text, piece.data(), piece.size());
  NCU002(length, text);
  return std::string(uf::upToTwoBlanks(std::string_view(text, 150)));
}

// A six-byte date as three pairs: "010203" gives "01/02/03".
std::string pairs(std::string_view six) {
  return std::string(six.substr(0, 2)) + "/" + std::string(six.substr(2, 2)) + "/" + std::string(six.substr(4, 2));
}

}  // namespace

void PreviousPages::printCommonParts() {
  const std::string r = rec().substr(0, records::kLength);
  // Groups are counted from 1 up to the record's entry count; the ended flag is not reset here, so
  // once set no further group prints.
  commonPartGroup = 1;
  while (commonPartGroup <= static_cast<int>(commonpart::Entries.count) && !commonPartsEnded) {
    // With the page's rows used up, the open frame is closed by a horizontal line at the last
    // line's y before the break.
    if (rowLimit <= rowsUsed) {
      line.lineValue = 1;
      line.x2 = 100;
      line.y1 = line.y2;
      horizontal();
    }
    // A new page needs the heading again.
    if (takePageBreak(rowLimit)) commonPartsHeadingDone = false;
    const std::string g = entryOf(r, commonpart::Entries, static_cast<std::size_t>(commonPartGroup));
    // The first empty group ends the list.
    if (commonpart::isEmpty(g)) {
      commonPartsEnded = true;
      break;
    }
    if (!commonPartsHeadingDone) {
      // Heading: the 50-high title box, the column headings, side lines over the next 50 and a
      // line under them, counted as two rows.
      box(BoxSpec{1, 100, at(2020), 2000, at(1970)});
      bold9();
      statics(uf::commonPartsTitle(), 0);
      roman8();
      statics(uf::commonPartsColumnHeadings(), -uf::kQuadroDHeadingDrop);
      commonPartsHeadingDone = true;
      rowsUsed += 2;
      // y1 and y2 read the same base y before and after the offset moves 50, so the side lines
      // span exactly the step just taken.
      const int y1 = at(1970);
      rowOffset += 50;
      const int y2 = at(1970);
      vertical(1, 100, y1, y2);
      vertical(1, 2000, y1, y2);
      line = BoxSpec{0, 2000, y2, 100, y2};
      horizontal();
    }
    bold9();
    const int y = at(1930);
    const std::string section = fieldOf(g, commonpart::Section);
    if (!isBlank(section)) text(section, 105, y);
    // Sheet and sub-unit print as numbers, zero-suppressed over four, when all digits, and as text
    // otherwise.
    auto fourDigits = [&](const records::Field& field, int x) {
      const std::string value = fieldOf(g, field);
      if (isBlank(value)) return;
      if (uf::allDigits(value)) number(uf::zeroSuppressed(value, 4), x, y);
      else text(value, x, y);
    };
    fourDigits(commonpart::Sheet, 205);
    // The parcel prints only when its number field is set.
    if (!isBlank(fieldOf(g, commonpart::ParcelNumber))) number(uf::parcelPair(fieldOf(g, commonpart::Parcel)), 275, y);
    fourDigits(commonpart::SubUnit, 455);
    const std::string floor1 = fieldOf(g, commonpart::Floor1);
    // The floor prints only when its first part is set; the other two follow, each after a blank.
    if (!isBlank(floor1))
      text(floor1 + " " + fieldOf(g, commonpart::Floor2) + " " + fieldOf(g, commonpart::Floor3), 555, y);
    // Each row's side lines span the 50 it takes, as under the heading.
    const int y1 = at(1970);
    rowOffset += 50;
    rowsUsed += 1;
    const int y2 = at(1970);
    vertical(1, 100, y1, y2);
    vertical(1, 2000, y1, y2);
    ++commonPartGroup;
  }
}

void PreviousPages::printNotesSection() {
  takePageBreak(kNotesLimit);
  box(BoxSpec{1, 100, at(2020), 2000, at(1970)});
  // The notes' frame: a 50-high title box over a 200-high box for four lines.
  box(BoxSpec{1, 100, at(1970), 2000, at(1770)});
  bold9();
  statics(uf::notesTitle(), 0);
  rowOffset += 50;
  rowsUsed += 1;
  printNotesText();
}

void PreviousPages::printNotesText() {
  const std::string r = rec().substr(0, records::kLength);
  bold9();
  int y = at(1980);
  // Without the deed layout the record holds four pieces, the first normalised over 150 bytes and
  // the others over 100; with it, one line over 68 bytes and the deeds.
  if (!previousnotes::hasDeedLayout(r)) {
    // The normalisation length of each piece.
    static constexpr char kLengths[][3] = {{'1', '5', '0'}, {'1', '0', '0'}, {'1', '0', '0'}, {'1', '0', '0'}};
    for (std::size_t i = 0; i < previousnotes::kPieces.size(); ++i) {
      const std::string l = normalised(fieldOf(r, previousnotes::kPieces[i]), kLengths[i]);
      if (!isBlank(l)) text(l, 120, y);
      // Lines are 50 apart; the step after the fourth is left out, since the block's full 200 is
      // added below.
      if (i < 3) y -= 50;
    }
  } else {
    const std::string l = normalised(fieldOf(r, previousnotes::NotesLine), {'0', '6', '8'});
    if (!isBlank(l)) text(l, 120, y);
    if (!isBlank(fieldOf(r, previousnotes::FirstDeedUnit))) fillDeedReferences();
  }
  // The notes always take 200 of the offset and four rows, however many lines printed.
  rowOffset += 200;
  rowsUsed += 4;
}

void PreviousPages::fillDeedReferences() {
  const std::string r = rec().substr(0, records::kLength);
  // Entries fill deeds rows from 0, stopping at the entry that ends the list; each row keeps fixed
  // positions: units at 0 and 3, notary at 6, seat at 30, repertory at 82, kind at 88, dates at
  // 113 and 127, volume at 121.
  for (std::size_t n = 0; n < previousnotes::Deeds.count; ++n) {
    const std::string e = entryOf(r, previousnotes::Deeds, n + 1);
    if (deed::endsList(e)) break;
    std::string& row = deeds[n];
    row.replace(0, 3, fieldOf(e, deed::FirstUnit));
    row.replace(3, 3, fieldOf(e, deed::LastUnit));
    row.replace(6, 20, fieldOf(e, deed::Notary));
    char municipality[25], province[2], code[4], message[75], flag[1];
    moveField(municipality, fieldOf(e, deed::SeatCode));
    std::memset(province, ' ', 2);
    std::memset(code, ' ', 4);
    // NZAL04 gets the seat code in the municipality buffer and a blank province and code; the
    // municipality buffer is then printed up to its first double blank.
    NZAL04(municipality, province, code, message, flag, job);
    uf::FixedLine seat(52);
    seat.add(uf::upToTwoBlanks(std::string_view(municipality, 25))).add(" (").add(fieldOf(e, deed::SeatProvince)).add(")");
    // The seat, as the name followed by the province in brackets, fills bytes 30 to 81.
    row.replace(30, 52, seat.padded());
    row.replace(82, 6, fieldOf(e, deed::Repertory));
    const std::string kind = fieldOf(e, deed::Kind);
    // A blank kind leaves bytes 88 to 112 as they were.
    if (!isBlank(kind)) row.replace(88, 25, rt::padded(uf::deedTitleDescription(kind), 25));
    row.replace(113, 8, pairs(fieldOf(e, deed::EffectiveDate)));
    row.replace(121, 6, fieldOf(e, deed::Volume));
    row.replace(127, 8, pairs(fieldOf(e, deed::RegistrationDate)));
  }
}

void PreviousPages::printDeedReferences() {
  takePageBreak(kDeedsLimit);
  box(BoxSpec{1, 100, at(2070), 2000, at(2020)});
  box(BoxSpec{1, 100, at(2020), 2000, at(1720)});
  bold9();
  statics(uf::deedTitlesTitle(), 50);
  rowsUsed += 1;
  rowOffset += 50;
  roman8();
  // The title takes one row and 50; the column headings two rows and 100.
  statics(uf::deedTitleColumnHeadings(), 20);
  rowsUsed += 2;
  rowOffset += 100;
  bold9();
  int k = 0;
  // At most three rows print, ending at the first whose first unit is blank.
  for (; k < 3; ++k) {
    const std::string& row = deeds[k];
    if (isBlank(row.substr(0, 3))) break;
    const int y = at(2030);
    auto unitNumber = [&](std::string_view s, int x) {
      // Unit numbers print as numbers, zero-suppressed over three, when all digits, and as text
      // otherwise.
      if (uf::allDigits(s)) number(uf::zeroSuppressed(s, 3), x, y);
      else text(s, x, y);
    };
    unitNumber(std::string_view(row).substr(0, 3), 125);
    if (!isBlank(row.substr(3, 3))) unitNumber(std::string_view(row).substr(3, 3), 185);
    if (!isBlank(row.substr(88, 25))) text(row.substr(88, 25), 245, y);
    text(row.substr(113, 8), 625, y);
    if (!isBlank(row.substr(82, 6))) text(row.substr(82, 6), 755, y);
    if (!isBlank(row.substr(6, 20))) text(row.substr(6, 20), 870, y);
    if (!isBlank(row.substr(30, 52))) text(row.substr(30, 52), 1175, y);
    if (!isBlank(row.substr(121, 6))) text(row.substr(121, 6), 1695, y);
    text(row.substr(127, 8), 1865, y);
    rowOffset += 50;
  }
  // Unprinted rows still take 50 each, so the table always moves the offset 150 and counts three
  // rows.
  rowOffset += 50 * (3 - k);
  rowsUsed += 3;
  // The rows are blanked to 135 bytes, so a later print with nothing filled stops at the first
  // row.
  for (auto& d : deeds) d.assign(135, ' ');
  rowOffset += 50;
}

}  // namespace engine::previous
