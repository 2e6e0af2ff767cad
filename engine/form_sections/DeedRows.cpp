/*
 * Turns a notes record's deed entries into at most three DeedRow values, copying the fixed-width
 * fields and reformatting the two dates and the deed kind. The seat is the municipality name found
 * through the register cross-check by its national code, then the province in brackets, held at 52
 * bytes. The scan stops at the first entry that ends the list, so later rows keep their blank
 * defaults and DeedRow::blank marks the end.
 */
#include "engine/form_sections/DeedRows.h"

#include <cstring>

#include "engine/core/register/MunicipalityCrossCheck.h"
#include "engine/core/text/FixedLine.h"
#include "engine/core/text/TextRules.h"
#include "engine/form_sections/CodeTables.h"
#include "engine/form_sections/FormRecords.h"

namespace engine::sections {

using namespace formrecords;

namespace {

// The name of the municipality with that national code, or the code itself.
std::string seatName(const std::string& code4, PrintJobArea& job) {
  std::string reference = rt::padded(code4, 25);
  char municipality[25], province[2], national[4], message[75], flag[1] = {'0'};
  rt::moveField(municipality, reference);
  std::memset(province, ' ', sizeof province);
  std::memset(national, ' ', sizeof national);
  std::memset(message, ' ', sizeof message);
  // The buffers are fixed-width and blank-filled, not null-terminated, and the name is read back
  // as the whole 25 bytes, trailing blanks included.
  crossCheckMunicipality(municipality, province, national, message, flag, job);
  return std::string(municipality, sizeof municipality);
}

}  // namespace

bool DeedRow::blank() const { return isBlank(firstUnit); }

DeedRows deedRowsOf(std::string_view notesRecord, PrintJobArea& job) {
  DeedRows rows;
  for (std::size_t k = 1; k <= notes::Deeds.count; ++k) {
    const std::string entry = entryOf(notesRecord, notes::Deeds, k);
    if (deed::endsList(entry)) break;
    DeedRow& row = rows[k - 1];
    row.firstUnit = fieldOf(entry, deed::FirstUnit);
    row.lastUnit = fieldOf(entry, deed::LastUnit);
    row.notary = fieldOf(entry, deed::Notary);
    const std::string name = seatName(fieldOf(entry, deed::SeatCode), job);
    FixedLine seat(52);
    // upToTwoBlanks trims the 25-byte name before the province is appended, and FixedLine then
    // holds the result at 52 bytes.
    seat.add(upToTwoBlanks(name)).add(" (").add(fieldOf(entry, deed::SeatProvince)).add(")");
    row.seat = seat.padded();
    row.repertory = fieldOf(entry, deed::Repertory);
    const std::string kind = fieldOf(entry, deed::Kind);
    // A blank kind keeps its 25 blanks. A non-blank code that no row holds becomes the
    // unknown-kind text.
    if (!isBlank(kind)) row.kind = rt::padded(deedTitleDescription(kind), 25);
    row.effectiveDate = slashedDate(fieldOf(entry, deed::EffectiveDate));
    row.registrationDate = slashedDate(fieldOf(entry, deed::RegistrationDate));
    row.volume = fieldOf(entry, deed::Volume);
  }
  return rows;
}

}  // namespace engine::sections
