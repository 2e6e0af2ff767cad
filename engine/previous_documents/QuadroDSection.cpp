#include "engine/previous_documents/QuadroDSection.h"

#include <cstring>

#include "engine/core/text/FieldNormalisation.h"
#include "engine/core/MunicipalityCrossCheck.h"
#include "engine/previous_documents/PreviousRecords.h"
#include "engine/unified_form/CodeTables.h"
#include "engine/core/text/FixedLine.h"
#include "engine/core/text/TextRules.h"
#include "engine/core/text/NumberOverDenominator.h"

namespace engine::previous {

namespace {

// The piece normalised over `length` bytes, up to its first double blank.
std::string normalised(std::string_view piece, std::size_t length) {
  std::string text = normaliseField(piece, length);
  text.resize(150, ' ');
  return std::string(upToTwoBlanks(text));
}

std::string pairs(std::string_view six) {
  return std::string(six.substr(0, 2)) + "/" + std::string(six.substr(2, 2)) + "/" + std::string(six.substr(4, 2));
}

}  // namespace

void QuadroDSection::closeCommonPartsPage() {
  p_.line.lineValue = 1;
  p_.line.x2 = 100;
  p_.line.y1 = p_.line.y2;
  p_.horizontal();
}

void QuadroDSection::printCommonPartsHeading() {
  p_.box(BoxSpec{1, 100, p_.at(2020), 2000, p_.at(1970)});
  p_.bold9();
  p_.statics(uf::commonPartsTitle(), 0);
  p_.roman8();
  p_.statics(uf::commonPartsColumnHeadings(), -uf::kQuadroDHeadingDrop);
  const int y1 = p_.at(1970);
  p_.commonPartsHeading();
  const int y2 = p_.at(1970);
  p_.vertical(1, 100, y1, y2);
  p_.vertical(1, 2000, y1, y2);
  p_.line = BoxSpec{0, 2000, y2, 100, y2};
  p_.horizontal();
}

void QuadroDSection::printCommonPart(const std::string& g) {
  p_.bold9();
  const int y = p_.at(1930);
  const std::string section = fieldOf(g, commonpart::Section);
  if (!isBlank(section)) p_.text(section, 105, y);
  auto fourDigits = [&](const records::Field& field, int x) {
    const std::string value = fieldOf(g, field);
    if (isBlank(value)) return;
    if (allDigits(value)) p_.number(zeroSuppressed(value, 4), x, y);
    else p_.text(value, x, y);
  };
  fourDigits(commonpart::Sheet, 205);
  if (!isBlank(fieldOf(g, commonpart::ParcelNumber))) p_.number(numberOverDenominator(fieldOf(g, commonpart::Parcel)), 275, y);
  fourDigits(commonpart::SubUnit, 455);
  const std::string floor1 = fieldOf(g, commonpart::Floor1);
  if (!isBlank(floor1))
    p_.text(floor1 + " " + fieldOf(g, commonpart::Floor2) + " " + fieldOf(g, commonpart::Floor3), 555, y);
  const int y1 = p_.at(1970);
  p_.row();
  const int y2 = p_.at(1970);
  p_.vertical(1, 100, y1, y2);
  p_.vertical(1, 2000, y1, y2);
}

void QuadroDSection::closeCommonParts() {
  if (p_.rowsUsed != 0 && p_.ofDocument()) closeCommonPartsPage();
}

void QuadroDSection::printNotesSection() {
  p_.box(BoxSpec{1, 100, p_.at(2020), 2000, p_.at(1970)});
  p_.box(BoxSpec{1, 100, p_.at(1970), 2000, p_.at(1770)});
  p_.bold9();
  p_.statics(uf::notesTitle(), 0);
  p_.row();
  printNotesText();
}

void QuadroDSection::printNotesText() {
  const std::string r = p_.rec().substr(0, records::kLength);
  p_.bold9();
  int y = p_.at(1980);
  if (!previousnotes::hasDeedLayout(r)) {
    // The normalisation length of each piece.
    static constexpr std::size_t kLengths[] = {150, 100, 100, 100};
    for (std::size_t i = 0; i < previousnotes::kPieces.size(); ++i) {
      const std::string l = normalised(fieldOf(r, previousnotes::kPieces[i]), kLengths[i]);
      if (!isBlank(l)) p_.text(l, 120, y);
      if (i < 3) y -= 50;
    }
  } else {
    const std::string l = normalised(fieldOf(r, previousnotes::NotesLine), 68);
    if (!isBlank(l)) p_.text(l, 120, y);
    if (!isBlank(fieldOf(r, previousnotes::FirstDeedUnit))) fillDeedReferences();
  }
  p_.notesText();
}

void QuadroDSection::fillDeedReferences() {
  const std::string r = p_.rec().substr(0, records::kLength);
  for (std::size_t n = 0; n < previousnotes::Deeds.count; ++n) {
    const std::string e = entryOf(r, previousnotes::Deeds, n + 1);
    if (deed::endsList(e)) break;
    DeedRow& row = deeds_[n];
    row.firstUnit = fieldOf(e, deed::FirstUnit);
    row.lastUnit = fieldOf(e, deed::LastUnit);
    row.notary = fieldOf(e, deed::Notary);
    char municipality[25], province[2], code[4], message[75], flag[1];
    moveField(municipality, fieldOf(e, deed::SeatCode));
    std::memset(province, ' ', 2);
    std::memset(code, ' ', 4);
    crossCheckMunicipality(municipality, province, code, message, flag, p_.job);
    FixedLine seat(52);
    seat.add(upToTwoBlanks(std::string_view(municipality, 25)))
        .add(" (")
        .add(fieldOf(e, deed::SeatProvince))
        .add(")");
    row.seat = seat.padded();
    row.repertory = fieldOf(e, deed::Repertory);
    const std::string kind = fieldOf(e, deed::Kind);
    if (!isBlank(kind)) row.kind = rt::padded(uf::deedTitleDescription(kind), 25);
    row.effectiveDate = pairs(fieldOf(e, deed::EffectiveDate));
    row.volume = fieldOf(e, deed::Volume);
    row.registrationDate = pairs(fieldOf(e, deed::RegistrationDate));
  }
}

void QuadroDSection::printDeedReferences() {
  p_.box(BoxSpec{1, 100, p_.at(2070), 2000, p_.at(2020)});
  p_.box(BoxSpec{1, 100, p_.at(2020), 2000, p_.at(1720)});
  p_.bold9();
  p_.statics(uf::deedTitlesTitle(), 50);
  p_.deedsTitle();
  p_.roman8();
  p_.statics(uf::deedTitleColumnHeadings(), 20);
  p_.deedsHeadings();
  p_.bold9();
  int k = 0;
  for (; k < kDeedRows; ++k) {
    const DeedRow& row = deeds_[static_cast<std::size_t>(k)];
    if (isBlank(row.firstUnit)) break;
    const int y = p_.at(2030);
    auto unitNumber = [&](std::string_view s, int x) {
      if (allDigits(s)) p_.number(zeroSuppressed(s, 3), x, y);
      else p_.text(s, x, y);
    };
    auto plain = [&](const std::string& value, int x) {
      if (!isBlank(value)) p_.text(value, x, y);
    };
    unitNumber(row.firstUnit, 125);
    if (!isBlank(row.lastUnit)) unitNumber(row.lastUnit, 185);
    plain(row.kind, 245);
    p_.text(row.effectiveDate, 625, y);
    plain(row.repertory, 755);
    plain(row.notary, 870);
    plain(row.seat, 1175);
    plain(row.volume, 1695);
    p_.text(row.registrationDate, 1865, y);
    p_.deedRow();
  }
  p_.deedsEnd(k);
  deeds_ = {};
}

}  // namespace engine::previous
