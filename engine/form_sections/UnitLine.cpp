/*
 * Formats parcels and rendita and prints the unit-list columns that both printers share. Plain
 * values go through text and right-aligned ones through count. Blank fields print nothing and
 * leave the defaults of a ListedReference in place.
 */
#include "engine/form_sections/UnitLine.h"

#include "engine/core/text/NumberOverDenominator.h"
#include "engine/core/text/TextRules.h"
#include "engine/form_sections/FormRecords.h"

namespace engine::sections {

using namespace formrecords;

namespace {
void setUnlessBlank(std::string& slot, const std::string& value) {
  if (!isBlank(value)) slot = value;
}
}  // namespace

std::string formatParcel(std::string_view sheet, std::string_view parcel9, bool nineDigitsUnderP) {
  const std::string parcel = rt::padded(parcel9, 9);
  // Ordinary sheets give number/denominator; only sheets starting "P*" or "V*" take the forms
  // below.
  if (!sheet.starts_with("P*") && !sheet.starts_with("V*")) return numberOverDenominator(parcel);
  const bool underP = sheet[0] == 'P';
  // An all-digit parcel such as "000012345" keeps its last six digits, zero-suppressed, between
  // three blanks and one. Under "P*" with nineDigitsUnderP it takes the branch below instead.
  if (allDigits(parcel) && !(underP && nineDigitsUnderP))
    return "   " + zeroSuppressed(parcel.substr(3), 6) + " ";
  // The ninth byte is never blanked.
  return (underP ? blankLeadingZeros(parcel, 8) : parcel) + " ";
}

// For "0001234567" the loop gives "    12.345" and the cents add ",67", giving "    12.345,67". A
// blank counts as a zero until the first significant digit.
std::string formatRendita(std::string_view cents10) {
  const std::string digits = rt::padded(cents10, 10);
  // ZZ.ZZZ.ZZZ,99: zeros and separators before the first significant digit
  // of the integer part are blanks.
  std::string out;
  bool significant = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == 2 || i == 5) out += significant ? '.' : ' ';
    const char c = digits[i];
    if (!significant && (c == '0' || c == ' ')) {
      out += ' ';
      continue;
    }
    significant = true;
    out += c;
  }
  out += ',';
  out += digits.substr(8, 2);
  return out;
}

// The parcel arrives already formatted, or blank when the caller finds none.
ListedReference listedReference(std::string_view entry, std::string parcel) {
  ListedReference r;
  setUnlessBlank(r.section, fieldOf(entry, reference::Section));
  setUnlessBlank(r.sheet, fieldOf(entry, reference::Sheet));
  r.parcel = std::move(parcel);
  setUnlessBlank(r.subUnit, fieldOf(entry, reference::SubUnit));
  return r;
}

ListedReference listedUtility(std::string_view entry) {
  ListedReference r;
  setUnlessBlank(r.operation, fieldOf(entry, utility::Operation));
  setUnlessBlank(r.section, fieldOf(entry, utility::Section));
  setUnlessBlank(r.sheet, fieldOf(entry, utility::Sheet));
  // The parcel prints only when its number part is given.
  if (!isBlank(fieldOf(entry, utility::ParcelNumber)))
    r.parcel = numberOverDenominator(fieldOf(entry, utility::Parcel));
  setUnlessBlank(r.subUnit, fieldOf(entry, utility::SubUnit));
  return r;
}

void printSheetOrSubUnit(SectionPage& p, std::string_view value, int x, int y) {
  if (isBlank(value)) return;
  // An all-digit value is zero-suppressed in four and right-aligned; any other value stays
  // left-aligned as text.
  if (allDigits(value))
    p.count(zeroSuppressed(value, 4), x, y);
  else
    p.text(value, x, y);
}

void printListedReference(SectionPage& p, const ListedReference& r, const std::array<int, 4>& x, int y) {
  // The operation always stands at kOperationX, whichever list's columns x gives.
  if (!isBlank(r.operation)) p.text(r.operation, kOperationX, y);
  if (!isBlank(r.section)) p.text(r.section, x[0], y);
  printSheetOrSubUnit(p, r.sheet, x[1], y);
  if (!isBlank(r.parcel)) p.count(r.parcel, x[2], y);
  printSheetOrSubUnit(p, r.subUnit, x[3], y);
}

void printContinuedNote(SectionPage& p, std::string_view unitNumber, int y) {
  // newPage is cleared after the note, so only the first row printed after a break names the unit
  // it continues.
  if (!p.newPage) return;
  p.text("segue n." + zeroSuppressed(unitNumber, 3), 105, y);
  p.newPage = false;
}

void printUtilityAndClassification(SectionPage& p, std::string_view r, int y) {
  auto plain = [&](const Field& field, int x) {
    const std::string value = fieldOf(r, field);
    if (!isBlank(value)) p.text(value, x, y);
  };
  plain(unit::UtilityOperation, kOperationX);
  plain(unit::UtilitySection, kUtilityColumns[0]);
  printSheetOrSubUnit(p, fieldOf(r, unit::UtilitySheet), kUtilityColumns[1], y);
  if (!isBlank(fieldOf(r, unit::UtilityParcelNumber)))
    p.count(numberOverDenominator(fieldOf(r, unit::UtilityParcel)), kUtilityColumns[2], y);
  printSheetOrSubUnit(p, fieldOf(r, unit::UtilitySubUnit), kUtilityColumns[3], y);

  plain(unit::CensusZone, 1230);
  p.bold9();
  const std::string letter = fieldOf(r, unit::CategoryLetter);
  // The category number prints only after a letter, as "A/" followed by the number right-aligned.
  if (!isBlank(letter)) {
    p.text(letter + "/", 1310, y);
    const std::string number = fieldOf(r, unit::CategoryNumber);
    if (!isBlank(number)) p.count(zeroSuppressed(number, 2), 1330, y);
  }
  const std::string cls = fieldOf(r, unit::Class);
  if (!isBlank(cls)) p.count(allDigits(cls) ? zeroSuppressed(cls, 2) : cls, 1370, y);
  const std::string consistency = fieldOf(r, unit::Consistency);
  if (!isBlank(consistency)) p.count(consistency, 1410, y);
  const std::string surface = fieldOf(r, unit::Surface);
  // An all-zero surface "00000" counts as none.
  if (!isBlank(surface) && surface != "00000") p.count(zeroSuppressed(surface, 5), 1530, y);
}

}  // namespace engine::sections
