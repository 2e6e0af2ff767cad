/*
 * Prints Quadro D of a previous document in two calls that share the deeds_ member.
 * printNotesSection frames and titles the notes, then prints the notes text of the current record
 * in one of two layouts chosen by previousnotes::hasDeedLayout. Only the deed layout fills deeds_,
 * which printDeedReferences later draws row by row and then empties.
 */
#include "engine/previous_documents/QuadroDSection.h"

#include <cstring>
#include <string>

#include "engine/core/text/FieldNormalisation.h"
#include "engine/previous_documents/PreviousRecords.h"
#include "engine/core/text/TextRules.h"

namespace engine::previous {

namespace {

// The piece normalised over `length` bytes, up to its first double blank.
std::string normalised(std::string_view piece, std::size_t length) {
  // Padding with blanks to 150 bytes gives upToTwoBlanks a blank tail to stop at on short text,
  // and cutting to 150 drops anything longer.
  std::string text = normaliseField(piece, length);
  text.resize(150, ' ');
  return std::string(upToTwoBlanks(text));
}

}  // namespace

void QuadroDSection::printNotesSection() {
  // A 50-unit title band (2020 to 1970) sits over a 200-unit notes area (1970 to 1770).
  p_.box(BoxSpec{1, 100, p_.at(2020), 2000, p_.at(1970)});
  p_.box(BoxSpec{1, 100, p_.at(1970), 2000, p_.at(1770)});
  p_.bold9();
  p_.titles(sections::notesTitle(), p_.at(0));
  p_.row();
  printNotesText();
}

void QuadroDSection::printNotesText() {
  const std::string r = p_.rec().substr(0, records::kLength);
  p_.bold9();
  int y = p_.at(1980);
  // Without the deed layout the pieces go on rows 50 apart: at(1980), then 50, 100 and 150 lower.
  // A blank piece still moves y, so its row stays empty.
  if (!previousnotes::hasDeedLayout(r)) {
    // The normalisation length of each piece.
    static constexpr std::size_t kLengths[] = {150, 100, 100, 100};
    for (std::size_t i = 0; i < previousnotes::kPieces.size(); ++i) {
      const std::string l = normalised(fieldOf(r, previousnotes::kPieces[i]), kLengths[i]);
      if (!isBlank(l)) p_.text(l, 120, y);
      if (i < 3) y -= 50;
    }
  } else {
    // The deed layout has a single notes line normalised over 68 bytes. Its deeds are kept only
    // when the first deed unit is set.
    const std::string l = normalised(fieldOf(r, previousnotes::NotesLine), 68);
    if (!isBlank(l)) p_.text(l, 120, y);
    if (!isBlank(fieldOf(r, previousnotes::FirstDeedUnit))) deeds_ = sections::deedRowsOf(r, p_.job);
  }
  p_.notesText(kPreviousNotesLines);
}

void QuadroDSection::printDeedReferences() {
  // A 50-unit title band over a 300-unit area that holds the deed rows.
  p_.box(BoxSpec{1, 100, p_.at(2070), 2000, p_.at(2020)});
  p_.box(BoxSpec{1, 100, p_.at(2020), 2000, p_.at(1720)});
  p_.bold9();
  p_.titles(sections::deedTitlesTitle(), p_.at(50));
  p_.row();  // the title
  p_.roman8();
  p_.table(sections::deedTitleColumnHeadings(), p_.at(20));
  p_.deedsHeadings();
  p_.bold9();
  int k = 0;
  // Rows print until the first blank row or kDeedRows, whichever comes first, so k ends as the
  // number printed and deedsEnd receives it.
  for (; k < formrows::kDeedRows; ++k) {
    const sections::DeedRow& row = deeds_[static_cast<std::size_t>(k)];
    if (row.blank()) break;
    const int y = p_.at(2030);
    auto unitNumber = [&](std::string_view s, int x) {
      // An all-digit unit number prints as a count zero-suppressed to width 3; anything else
      // prints as it stands.
      if (allDigits(s)) p_.count(zeroSuppressed(s, 3), x, y);
      else p_.text(s, x, y);
    };
    auto plain = [&](const std::string& value, int x) {
      if (!isBlank(value)) p_.text(value, x, y);
    };
    unitNumber(row.firstUnit, 125);
    // The first unit is always passed on, while the last unit is optional.
    if (!isBlank(row.lastUnit)) unitNumber(row.lastUnit, 185);
    plain(row.kind, 245);
    // The two dates print with no blank check, unlike the other fields.
    p_.text(row.effectiveDate, 625, y);
    plain(row.repertory, 755);
    plain(row.notary, 870);
    plain(row.seat, 1175);
    plain(row.volume, 1695);
    p_.text(row.registrationDate, 1865, y);
    p_.deedRow();
  }
  p_.deedsEnd(k);
  // Emptying deeds_ keeps a later call from printing the same deeds again.
  deeds_ = {};
}

}  // namespace engine::previous
