#include "engine/unified_form/NotesSection.h"

#include <cstring>

#include "engine/core/MunicipalityCrossCheck.h"
#include "engine/core/WordWrap.h"
#include "engine/core/UnifiedFormRows.h"
#include "engine/unified_form/CodeTables.h"
#include "engine/unified_form/FormRecords.h"
#include "engine/core/text/FixedLine.h"
#include "engine/core/text/TextRules.h"
#include "engine/core/text/InitialCapitals.h"
#include "engine/unified_form/PageTexts.h"

namespace engine::uf {

namespace {
constexpr int kNotesWidth = 100;
using formrows::kNotesLines;
}  // namespace

bool NotesSection::isBlankRow(const DeedRow& row) { return isBlank(row.firstUnit); }

// A block's frame and title row, on a new page once the rows used reach
// `limit`; the body's frame starts at `bodyTop`.
void NotesSection::blockTitle(int limit, int bodyTop, const PageTextTable& title) {
  p_.takePageBreak(limit);
  p_.box(BoxSpec{1, 100, p_.at(2020), 2000, p_.at(1970)});
  p_.box(BoxSpec{1, 100, p_.at(bodyTop), 2000, p_.at(1720)});
  p_.bold9();
  for (const auto& text : title) p_.text(text.text, text.x, p_.at(text.y));
  p_.rowsUsed += formrows::kBlockTitleRows;
  p_.downOffset += 50;
}

void NotesSection::printNotes() {
  blockTitle(formrows::kNotesLimit, 1970, notesTitle());

  p_.bold9();
  constexpr int x = 120;
  int y = p_.at(1980);
  const std::string first = p_.file.record();
  const std::string firstPart = fieldOf(first, notes::FirstPart);
  if (!isBlank(fieldOf(first, notes::DeedsHead))) fillDeedRows(first);

  p_.file.readNext();
  if (!p_.file.ok() && !p_.file.atEnd()) return p_.fail(msg::kModelIncomplete);
  if (p_.file.ok() && p_.file.type() == recordtype::Notes) {
    const std::string all = lowerCase(firstPart + fieldOf(p_.file.record(), notes::Continuation));
    char text[kWrapTextSize];
    std::memset(text, ' ', sizeof text);
    std::memcpy(text, all.data(), all.size());
    WrapRequest request{{'1', '0', '0'}};
    static_assert(kNotesWidth == 100);
    WrappedLines lines;
    std::memset(&lines, ' ', sizeof lines);
    wrapText(request, text, lines);
    for (int i = 0; i < kNotesLines; ++i) {
      const std::string_view line(lines.line[i], 150);
      if (isBlank(line)) break;
      p_.text(line, x, y);
      y -= 50;
    }
  } else if (!isBlank(firstPart)) {
    p_.text(lowerCase(firstPart), x, y);
  }
  p_.downOffset += 50 * kNotesLines;
  p_.rowsUsed += kNotesLines;
}

std::string NotesSection::seatName(const std::string& code4) {
  std::string reference = rt::padded(code4, 25);
  char municipality[25], province[2], national[4], message[75], flag[1] = {'0'};
  rt::moveField(municipality, reference);
  std::memset(province, ' ', sizeof province);
  std::memset(national, ' ', sizeof national);
  std::memset(message, ' ', sizeof message);
  crossCheckMunicipality(municipality, province, national, message, flag, p_.job);
  reference.assign(municipality, sizeof municipality);
  return reference;
}

void NotesSection::fillDeedRows(const std::string& rec) {
  for (std::size_t k = 1; k <= notes::Deeds.count; ++k) {
    const std::string entry = entryOf(rec, notes::Deeds, k);
    if (deed::endsList(entry)) break;
    DeedRow& row = rows_[k - 1];
    row.firstUnit = fieldOf(entry, deed::FirstUnit);
    row.lastUnit = fieldOf(entry, deed::LastUnit);
    row.notary = fieldOf(entry, deed::Notary);
    const std::string name = seatName(fieldOf(entry, deed::SeatCode));
    FixedLine seat(52);
    seat.add(upToTwoBlanks(name.substr(0, 25))).add(" (").add(fieldOf(entry, deed::SeatProvince)).add(")");
    row.seat = seat.padded();
    row.repertory = fieldOf(entry, deed::Repertory);
    const std::string kind = fieldOf(entry, deed::Kind);
    if (!isBlank(kind)) row.kind = rt::padded(deedTitleDescription(kind), 25);
    row.effectiveDate = slashedDate(fieldOf(entry, deed::EffectiveDate));
    row.registrationDate = slashedDate(fieldOf(entry, deed::RegistrationDate));
    row.volume = fieldOf(entry, deed::Volume);
  }
}

void NotesSection::printDeeds() {
  blockTitle(formrows::kDeedsLimit, 2020, deedTitlesTitle());
  p_.horizontalLine(0, 105, 2000, p_.at(1920));
  p_.roman8();
  p_.table(deedTitleColumnHeadings(), p_.at(-kQuadroDHeadingDrop));
  p_.rowsUsed += formrows::kDeedsHeadingRows;
  p_.downOffset += 100;

  p_.bold9();
  const int before = p_.downOffset;
  for (const DeedRow& row : rows_) {
    if (isBlankRow(row)) break;
    printDeedRow(row);
    p_.downOffset += 50;
  }
  p_.downOffset = before + 50 * formrows::kDeedRows;
  p_.rowsUsed += formrows::kDeedRows;
  p_.downOffset += 50;
}

void NotesSection::printDeedRow(const DeedRow& row) {
  const int y = p_.at(1980);
  auto unitNumber = [&](const std::string& value, int x) {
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
    if (open != std::string::npos) shown += row.seat.substr(open, 4);
    p_.text(shown, 1175, y);
  }
  if (!isBlank(row.volume)) p_.text(row.volume, 1695, y);
  if (!isBlank(row.registrationDate)) p_.text(row.registrationDate, 1865, y);
}

}  // namespace engine::uf
