// The units list: heading once per page, the unit's main row, its further
// references and common utilities side by side, its address lines.
#include <algorithm>

#include "engine/core/ReferenceColumns.h"
#include "engine/core/records/Reference.h"
#include "engine/core/records/Unit.h"
#include "engine/previous_documents/PreviousPages.h"
#include "engine/runtime/Field.h"
#include "engine/unified_form/FormText.h"

namespace engine::previous {

namespace {

using records::entryOf;
using records::fieldOf;
using rt::isBlank;
namespace unit = records::unit;
namespace reference = records::reference;
namespace utility = records::utility;
namespace address = records::address;

// The three civic and floor fields of a unit, and the three civics of an address entry, in the
// order they fill their slots.
constexpr records::Field kCivics[] = {unit::Civic1, unit::Civic2, unit::Civic3};
constexpr records::Field kFloors[] = {unit::Floor1, unit::Floor2, unit::Floor3};
constexpr records::Field kEntryCivics[] = {address::Civic1, address::Civic2, address::Civic3};

// An address that starts with '#' or '*' carries a prefix of 8 or 6 bytes.
std::size_t addressPrefix(std::string_view a) { return a[0] == '#' ? 8 : a[0] == '*' ? 6 : 0; }

// Z(n) when all digits, else as it stands.
std::string digitsEdit(std::string_view s, std::size_t n) {
  // For example, with n 6 an all-digit civic is zero-suppressed to six bytes, while a civic such
  // as "12/A" stays as it is.
  return uf::allDigits(s) ? uf::zeroSuppressed(s, n) : std::string(s);
}

// A sheet or sub-unit: right-aligned in four when all digits, else as it stands.
void sheetOrSubUnit(PageDrawing& page, std::string_view s, int x, int y) {
  // A blank sheet or sub-unit draws nothing at all, which leaves its column empty.
  if (isBlank(s)) return;
  if (uf::allDigits(s)) page.number(uf::zeroSuppressed(s, 4), x, y);
  else page.text(s, x, y);
}

// The first row of a reference column on a new page names the unit it goes on with.
void continuedNote(PreviousPages& pages, int y) {
  // newPage is cleared after the first note, so only the first reference or utility row printed on
  // a new page names the unit it continues.
  if (!pages.newPage) return;
  pages.text("segue n." + uf::zeroSuppressed(pages.unitNumber, 3), 105, y);
  pages.newPage = false;
}

}  // namespace

// The loop reads out[0..7] with no size check, so the parcel must hold at least 8 bytes. Only the
// leading run of zeros, at most eight, is blanked: "000012340" becomes "    12340", and the ninth
// byte is never touched.
std::string blankLeadingZeros(std::string_view nine) {
  std::string out(nine);
  // A parcel whose first eight bytes are all '0' loses them all.
  for (std::size_t i = 0; i < 8 && out[i] == '0'; ++i) out[i] = ' ';
  return out;
}

// A P* or V* sheet with an all-digit parcel prints three blanks, bytes 3 to 8 zero-suppressed to
// six, and a trailing blank. A non-digit P* parcel has its leading zeros blanked, and a non-digit
// V* parcel stays as it is; both get a trailing blank. Any other sheet gives parcelPair.
std::string mainRowParcel(std::string_view sheet, std::string_view nine) {
  const bool p = sheet.substr(0, 2) == "P*", v = sheet.substr(0, 2) == "V*";
  if ((p || v) && uf::allDigits(nine)) return "   " + uf::zeroSuppressed(nine.substr(3, 6), 6) + " ";
  if (p) return blankLeadingZeros(nine) + " ";
  if (v) return std::string(nine) + " ";
  return uf::parcelPair(nine);
}

// This differs from mainRowParcel only for a P* sheet with an all-digit parcel, which takes
// blankLeadingZeros here rather than the zero-suppressed tail.
std::string referenceParcel(std::string_view sheet, std::string_view nine) {
  if (sheet.substr(0, 2) == "P*") return blankLeadingZeros(nine) + " ";
  if (sheet.substr(0, 2) == "V*") {
    if (uf::allDigits(nine)) return "   " + uf::zeroSuppressed(nine.substr(3, 6), 6) + " ";
    return std::string(nine) + " ";
  }
  return uf::parcelPair(nine);
}

void PreviousPages::printUnitsHeading() {
  // unitsHeadingDone is set at the end, so later calls draw nothing until it is reset.
  if (unitsHeadingDone) return;
  horizontal(1, 100, 2000, at(2150));
  horizontal(0, 100, 2000, at(2050));
  vertical(1, 100, at(2150), at(2050));
  vertical(1, 2000, at(2050), at(2150));
  horizontal(0, 105, 2000, at(2100));
  line.lineValue = 1;
  bold9();
  statics(uf::unitsHeading(), 0);
  // rowsUsed grows by 4 in all (2 here, 1 after the column headings, 1 at the end), while
  // rowOffset moves only 100.
  rowsUsed += 2;
  roman8();
  statics(uf::unitsColumnHeadings(), 0);
  roman8();
  rowOffset += 50;
  rowsUsed += 1;
  staticsAt(uf::unitAddressHeadings(), uf::kUnitAddressHeadingY);
  horizontal(1, 100, 2000, at(2000));
  vertical(1, 100, at(2100), at(2000));
  vertical(1, 2000, at(2100), at(2000));
  rowsUsed += 1;
  rowOffset += 50;
  unitsHeadingDone = true;
}

void PreviousPages::printUnitRow() {
  const std::string r = rec().substr(0, records::kLength);
  auto f = [&](const records::Field& field) { return fieldOf(r, field); };
  bold9();
  const int y = at(2010);
  auto plain = [&](const records::Field& field, int x) {
    const std::string value = f(field);
    if (!isBlank(value)) text(value, x, y);
  };
  auto fourDigits = [&](const records::Field& field, int x) { sheetOrSubUnit(*this, f(field), x, y); };
  // The unit number always prints, even when blank, zero-suppressed to 3.
  text(uf::zeroSuppressed(f(unit::Number), 3), 105, y);
  plain(unit::Operation, 320);
  plain(unit::Section, 390);
  fourDigits(unit::Sheet, 460);
  // The parcel is formatted against the sheet, so P* and V* sheets take the forms of
  // mainRowParcel.
  if (!isBlank(f(unit::Parcel))) number(mainRowParcel(f(unit::Sheet), f(unit::Parcel)), 530, y);
  fourDigits(unit::SubUnit, 690);
  plain(unit::UtilityOperation, 800);
  plain(unit::UtilitySection, 870);
  fourDigits(unit::UtilitySheet, 930);
  // The utility parcel prints only when its number field is set, but its text comes from the
  // separate UtilityParcel field.
  if (!isBlank(f(unit::UtilityParcelNumber))) number(uf::parcelPair(f(unit::UtilityParcel)), 1000, y);
  fourDigits(unit::UtilitySubUnit, 1140);
  plain(unit::CensusZone, 1230);
  bold9();
  const std::string letter = f(unit::CategoryLetter);
  // The category number prints only after a set letter: the letter and "/" go at 1310, and the
  // number at 1330.
  if (!isBlank(letter)) {
    text(letter + "/", 1310, y);
    const std::string category = f(unit::CategoryNumber);
    if (!isBlank(category)) number(uf::zeroSuppressed(category, 2), 1330, y);
  }
  const std::string cls = f(unit::Class);
  if (!isBlank(cls)) number(digitsEdit(cls, 2), 1370, y);
  const std::string consistency = f(unit::Consistency);
  if (!isBlank(consistency)) number(consistency, 1410, y);
  const std::string surface = f(unit::Surface);
  // A surface of "00000" is left out just like a blank one.
  if (!isBlank(surface) && surface != "00000") number(uf::zeroSuppressed(surface, 5), 1530, y);

  // The address entry: only the fields whose source is set.
  auto set = [&](std::size_t at, const std::string& v) {
    // A field overwrites its slot in the address buffer only when set, so a blank source keeps
    // what the buffer held; clearUnit turns the buffer back to blanks.
    if (!isBlank(v)) address.replace(at, v.size(), v);
  };
  // The street drops its '#' or '*' prefix and is padded back to the field width into slot 0,
  // which printAddressLine reads as 50 bytes.
  const std::string street = f(unit::Address);
  set(0, rt::padded(std::string_view(street).substr(addressPrefix(street)), unit::Address.width));
  // The civics take slots 50, 56 and 62 (six bytes each) and the floors take 68, 72 and 76 (four
  // each). Staircase, interior, plot and building follow at 80, 82, 85 and 87, the same offsets
  // printAddressLine reads.
  for (int i = 0; i < 3; ++i) set(50 + 6 * i, digitsEdit(f(kCivics[i]), 6));
  for (int i = 0; i < 3; ++i) set(68 + 4 * i, f(kFloors[i]));
  set(80, f(unit::Staircase));
  set(82, digitsEdit(f(unit::Interior), 3));
  set(85, digitsEdit(f(unit::Plot), 2));
  set(87, f(unit::Building));

  vertical(1, 100, at(2050), at(2000));
  vertical(1, 2000, at(2050), at(2000));
  rowOffset += 50;
  rowsUsed += 1;
  // The utility column counts down from this row, which is fixed here, while the reference column
  // counts from at(2010) at the moment it prints.
  unitNextRowY = at(2010);
}

void PreviousPages::printUnitReference(std::size_t k) {
  const UnitReference& e = references.at(k);
  // Each reference goes 50 lower than the one before it in the block, and closeReferenceBlock sets
  // referenceDrop back to 0.
  const int y = at(2010) - referenceDrop;
  if (!isBlank(e.section)) text(e.section, 390, y);
  sheetOrSubUnit(*this, e.sheet, 460, y);
  if (!isBlank(e.parcel)) number(e.parcel, 530, y);
  sheetOrSubUnit(*this, e.subUnit, 690, y);
  referenceDrop += 50;
  continuedNote(*this, y);
}

void PreviousPages::printCommonUtility(std::size_t k) {
  const CommonUtility& e = utilities.at(k);
  const int y = unitNextRowY - utilityDrop;
  if (!isBlank(e.operation)) text(e.operation, 800, y);
  if (!isBlank(e.section)) text(e.section, 870, y);
  sheetOrSubUnit(*this, e.sheet, 930, y);
  if (!isBlank(e.parcel)) number(e.parcel, 1000, y);
  sheetOrSubUnit(*this, e.subUnit, 1140, y);
  utilityDrop += 50;
  continuedNote(*this, y);
}

void PreviousPages::closeReferenceBlock() {
  const int y1 = at(2050);
  // The block grows by its taller column. With 3 references (drop 150) and 1 utility (drop 50),
  // rowOffset moves 150, and the frame sides run from the old at(2050) to the new at(2000).
  rowOffset += std::max(referenceDrop, utilityDrop);
  vertical(1, 100, y1, at(2000));
  vertical(1, 2000, y1, at(2000));
  referenceDrop = utilityDrop = 0;
}

void PreviousPages::printAddressLine() {
  vertical(1, 100, at(2050), at(2000));
  vertical(1, 2000, at(2050), at(2000));
  bold9();
  const int y = at(2020);
  const std::string_view a(address);
  // The street, cut at its first double blank, is followed by the three civic slots, each
  // separated by a blank.
  if (!isBlank(a.substr(0, 50))) {
    text(std::string(uf::upToTwoBlanks(a.substr(0, 50))) + " " + std::string(a.substr(50, 6)) + " " +
             std::string(a.substr(56, 6)) + " " + std::string(a.substr(62, 6)),
         160, y);
  }
  // The floors show only when the first one is set; the first is cut at its first blank and the
  // other two print whole.
  if (!isBlank(a.substr(68, 4))) {
    text(std::string(uf::upToBlank(a.substr(68, 4))) + " " + std::string(a.substr(72, 4)) + " " +
             std::string(a.substr(76, 4)),
         1340, y);
  }
  if (!isBlank(a.substr(80, 2))) text(a.substr(80, 2), 1530, y);
  if (!isBlank(a.substr(82, 3))) text(a.substr(82, 3), 1610, y);
  if (!isBlank(a.substr(85, 2))) text(a.substr(85, 2), 1760, y);
  if (!isBlank(a.substr(87, 2))) text(a.substr(87, 2), 1910, y);
  rowOffset += 50;
  rowsUsed += 1;
}

void PreviousPages::printAddressRecord() {
  const std::string r = rec().substr(0, records::kLength);
  const int y1 = at(2060);
  // y1 is taken before the rows move down, so the frame sides below span every entry printed.
  for (std::size_t i = 1; i <= address::Entries.count; ++i) {
    const std::string a = entryOf(r, address::Entries, i);
    // A blank entry ends the list, so no later entry is read.
    if (isBlank(a)) break;
    const std::string street = fieldOf(a, address::Address);
    std::string row(uf::upToTwoBlanks(std::string_view(street).substr(addressPrefix(street))));
    for (const records::Field& civic : kEntryCivics) row += "  " + digitsEdit(fieldOf(a, civic), 6);
    // An entry whose street and civics are all blank takes no row.
    if (isBlank(row)) continue;
    text(row, 160, at(2010));
    rowOffset += 50;
    rowsUsed += 1;
  }
  vertical(1, 100, y1, at(2050));
  vertical(1, 2000, y1, at(2050));
}

void PreviousPages::collectUnitReferences() {
  const std::string r = rec().substr(0, records::kLength);
  for (std::size_t g = 1; g <= reference::Entries.count; ++g) {
    const std::string s = entryOf(r, reference::Entries, g);
    // Empty entries are skipped rather than ending the loop, so references holds only the filled
    // ones, in record order.
    if (reference::isEmpty(s)) continue;
    UnitReference e;
    const std::string section = fieldOf(s, reference::Section), sheet = fieldOf(s, reference::Sheet),
                      parcel = fieldOf(s, reference::Parcel), subUnit = fieldOf(s, reference::SubUnit);
    if (!isBlank(section)) e.section = section;
    if (!isBlank(sheet)) e.sheet = sheet;
    // The reference parcel is formatted against its own sheet, so a P* or V* sheet changes how it
    // reads.
    if (!isBlank(parcel)) e.parcel = referenceParcel(sheet, parcel);
    if (!isBlank(subUnit)) e.subUnit = subUnit;
    references.push_back(e);
  }
  // nextReference is the 1-based position of the next entry to print, and 0 from startUnit means
  // nothing has been collected.
  nextReference = 1;
}

void PreviousPages::collectCommonUtilities() {
  const std::string r = rec().substr(0, records::kLength);
  for (std::size_t g = 1; g <= utility::Entries.count; ++g) {
    const std::string s = entryOf(r, utility::Entries, g);
    if (utility::isEmpty(s)) continue;
    CommonUtility e;
    const std::string operation = fieldOf(s, utility::Operation), section = fieldOf(s, utility::Section),
                      sheet = fieldOf(s, utility::Sheet), subUnit = fieldOf(s, utility::SubUnit);
    if (!isBlank(operation)) e.operation = operation;
    if (!isBlank(section)) e.section = section;
    if (!isBlank(sheet)) e.sheet = sheet;
    // The utility parcel is kept only when ParcelNumber is set, and it always goes through
    // parcelPair, whatever the sheet.
    if (!isBlank(fieldOf(s, utility::ParcelNumber))) e.parcel = uf::parcelPair(fieldOf(s, utility::Parcel));
    if (!isBlank(subUnit)) e.subUnit = subUnit;
    utilities.push_back(e);
  }
  nextUtility = 1;
}

void PreviousPages::startUnit() {
  references.clear();
  utilities.clear();
  nextReference = nextUtility = 0;
  referenceRows = utilityRows = 0;
}

void PreviousPages::clearUnit() {
  references.clear();
  utilities.clear();
  // 89 blanks cover every slot, through the building at 87 and 88.
  address.assign(89, ' ');
}

// The further references and common utilities, side by side, as many rows a
// page as the limit leaves, then the address line.
void PreviousPages::printReferenceBlock() {
  // At the end of the file the block fails with kModelIncomplete before anything is drawn.
  if (file.atEnd()) return fail(msg::kModelIncomplete);
  const int nRef = static_cast<int>(references.size());
  const int nUtil = static_cast<int>(utilities.size());
  // With no references and at most one utility there is no listing: the frame closes and the
  // address line prints at once.
  if (nRef == 0 && nUtil <= 1) {
    closeReferenceBlock();
    printAddressLine();
    addressLinePrinted = true;
    return;
  }
  auto pageOpened = [&] {
    printUnitsHeading();
    referenceRows = utilityRows = 0;
    unitNextRowY = at(2010);
    bold9();
  };
  // A listing that would start on a full page starts on the next one, so no
  // entry is printed twice.
  if (rowLimit <= rowsUsed) {
    // A full-width rule at the last line's y2 closes the frame, checkPageBreak acts on the limit,
    // and the heading is redrawn before the first pass.
    line.lineValue = 1;
    line.x1 = 100;
    line.x2 = 2000;
    line.y1 = line.y2;
    horizontal();
    checkPageBreak(rowLimit);
    pageOpened();
  }
  for (;;) {
    // The second term is true only before any collection, when the position and the count are both
    // 0.
    const bool refLeft = nextReference <= nRef && !(nextReference == 0 && nRef == 0);
    const bool utilLeft = nextUtility <= nUtil && !(nextUtility == 0 && nUtil == 0);
    if (!refLeft && !utilLeft) break;
    auto column = [&](int count, int& next, int& rows, auto print) {
      // columnPart takes the count, the next 1-based position, the rows used and the limit, and
      // gives a part with first, last and rows, or nothing. Entries print with 0-based indexes, i
      // - 1.
      const auto part = columnPart(count, next, rowsUsed, rowLimit);
      if (!part) return;
      rows = part->rows;
      for (int i = part->first; i <= part->last; ++i) print(static_cast<std::size_t>(i - 1));
    };
    column(nRef, nextReference, referenceRows, [&](std::size_t k) { printUnitReference(k); });
    column(nUtil, nextUtility, utilityRows, [&](std::size_t k) { printCommonUtility(k); });
    // rowsUsed grows by the taller column, just as closeReferenceBlock moves rowOffset by the
    // larger drop.
    rowsUsed += std::max(referenceRows, utilityRows);
    nextReference += referenceRows;
    nextUtility += utilityRows;
    closeReferenceBlock();
    // The address line follows this pass only when both columns are done, the page still has room
    // and it hasn't printed yet; otherwise a full-width rule closes the block.
    if (nextReference >= nRef && nextUtility >= nUtil && rowLimit > rowsUsed && !addressLinePrinted) {
      printAddressLine();
      addressLinePrinted = true;
    } else {
      line.lineValue = 1;
      line.x1 = 100;
      line.x2 = 2000;
      line.y1 = line.y2;
      horizontal();
    }
    checkPageBreak(rowLimit);
    // After a break the heading is reopened only when entries remain or an address line is still
    // due.
    if (newPage && (nRef > nextReference || nUtil > nextUtility ||
                    ((nextReference == nRef || nextUtility == nUtil) && !addressLinePrinted)))
      pageOpened();
    if ((nextReference >= nRef || nextUtility >= nUtil) && nRef > 0 && nUtil > 0 && !addressLinePrinted) {
      printAddressLine();
      addressLinePrinted = true;
    }
  }
  // A column that ends a full page still gets its address line, at the top
  // of the next page.
  if (!addressLinePrinted) {
    printAddressLine();
    addressLinePrinted = true;
  }
  // clearUnit empties both lists and blanks the address buffer, so the next unit starts clean.
  clearUnit();
}

}  // namespace engine::previous
