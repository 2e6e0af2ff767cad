// The units list: heading once per page, the unit's main row, its further
// references and common utilities side by side, its address lines.
#include <algorithm>

#include "engine/core/ReferenceColumns.h"
#include "engine/core/records/Reference.h"
#include "engine/previous_documents/PreviousPages.h"
#include "engine/runtime/Field.h"
#include "engine/unified_form/FormText.h"

namespace engine::previous {

namespace {

std::string_view field(std::string_view r, std::size_t at, std::size_t n) { return r.substr(at, n); }
constexpr auto& blank = rt::isBlank;

// Z(n) when all digits, else as it stands.
std::string digitsEdit(std::string_view s, std::size_t n) {
  return uf::allDigits(s) ? uf::zeroSuppressed(s, n) : std::string(s);
}

// A sheet or sub-unit: right-aligned in four when all digits, else as it stands.
void sheetOrSubUnit(PageDrawing& page, std::string_view s, int x, int y) {
  if (blank(s)) return;
  if (uf::allDigits(s)) page.number(uf::zeroSuppressed(s, 4), x, y);
  else page.text(s, x, y);
}

// The first row of a reference column on a new page names the unit it goes on with.
void continuedNote(PreviousPages& pages, int y) {
  if (!pages.newPage) return;
  pages.text("segue n." + uf::zeroSuppressed(std::string_view(pages.partKey).substr(1, 3), 3), 105, y);
  pages.newPage = false;
}

}  // namespace

std::string blankLeadingZeros(std::string_view nine) {
  std::string out(nine);
  // A parcel whose first eight bytes are all '0' loses them all.
  for (std::size_t i = 0; i < 8 && out[i] == '0'; ++i) out[i] = ' ';
  return out;
}

std::string mainRowParcel(std::string_view sheet, std::string_view nine) {
  const bool p = sheet.substr(0, 2) == "P*", v = sheet.substr(0, 2) == "V*";
  if ((p || v) && uf::allDigits(nine)) return "   " + uf::zeroSuppressed(nine.substr(3, 6), 6) + " ";
  if (p) return blankLeadingZeros(nine) + " ";
  if (v) return std::string(nine) + " ";
  return uf::parcelPair(nine);
}

std::string referenceParcel(std::string_view sheet, std::string_view nine) {
  if (sheet.substr(0, 2) == "P*") return blankLeadingZeros(nine) + " ";
  if (sheet.substr(0, 2) == "V*") {
    if (uf::allDigits(nine)) return "   " + uf::zeroSuppressed(nine.substr(3, 6), 6) + " ";
    return std::string(nine) + " ";
  }
  return uf::parcelPair(nine);
}

void PreviousPages::printUnitsHeading() {
  if (unitsHeadingDone) return;
  horizontal(1, 100, 2000, at(2150));
  horizontal(0, 100, 2000, at(2050));
  vertical(1, 100, at(2150), at(2050));
  vertical(1, 2000, at(2050), at(2150));
  horizontal(0, 105, 2000, at(2100));
  line.lineValue = 1;
  bold9();
  statics(uf::unitsHeading(), 0);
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
  const std::string r = rec().substr(0, 350);
  bold9();
  const int y = at(2010);
  auto fourDigits = [&](std::string_view s, int x) { sheetOrSubUnit(*this, s, x, y); };
  text(uf::zeroSuppressed(field(r, 8, 3), 3), 105, y);
  if (!blank(field(r, 24, 1))) text(field(r, 24, 1), 320, y);
  if (!blank(field(r, 25, 3))) text(field(r, 25, 3), 390, y);
  fourDigits(field(r, 28, 4), 460);
  if (!blank(field(r, 32, 9))) number(mainRowParcel(field(r, 28, 4), field(r, 32, 9)), 530, y);
  fourDigits(field(r, 41, 4), 690);
  if (!blank(field(r, 134, 1))) text(field(r, 134, 1), 800, y);
  if (!blank(field(r, 135, 3))) text(field(r, 135, 3), 870, y);
  fourDigits(field(r, 138, 4), 930);
  if (!blank(field(r, 142, 5))) number(uf::parcelPair(field(r, 142, 9)), 1000, y);
  fourDigits(field(r, 151, 4), 1140);
  if (!blank(field(r, 159, 3))) text(field(r, 159, 3), 1230, y);
  bold9();
  if (r[162] != ' ') {
    text(std::string(1, r[162]) + "/", 1310, y);
    if (!blank(field(r, 163, 2))) number(uf::zeroSuppressed(field(r, 163, 2), 2), 1330, y);
  }
  if (!blank(field(r, 165, 2))) number(digitsEdit(field(r, 165, 2), 2), 1370, y);
  if (!blank(field(r, 167, 7))) number(field(r, 167, 7), 1410, y);
  const std::string_view surface = field(r, 174, 5);
  if (!blank(surface) && surface != "00000") number(uf::zeroSuppressed(surface, 5), 1530, y);

  // The address entry: only the fields whose source is set.
  auto set = [&](std::size_t at, const std::string& v) {
    if (!blank(v)) address.replace(at, v.size(), v);
  };
  if (r[45] == '*') set(0, std::string(field(r, 51, 44)) + std::string(6, ' '));
  else if (r[45] == '#') set(0, std::string(field(r, 53, 42)) + std::string(8, ' '));
  else set(0, std::string(field(r, 45, 50)));
  for (int i = 0; i < 3; ++i) set(50 + 6 * i, digitsEdit(field(r, 95 + 6 * i, 6), 6));
  for (int i = 0; i < 3; ++i) set(68 + 4 * i, std::string(field(r, 113 + 4 * i, 4)));
  set(80, std::string(field(r, 125, 2)));
  set(82, digitsEdit(field(r, 127, 3), 3));
  set(85, digitsEdit(field(r, 130, 2), 2));
  set(87, std::string(field(r, 132, 2)));

  vertical(1, 100, at(2050), at(2000));
  vertical(1, 2000, at(2050), at(2000));
  rowOffset += 50;
  rowsUsed += 1;
  unitNextRowY = at(2010);
}

void PreviousPages::printUnitReference(std::size_t k) {
  const UnitReference& e = references.at(k);
  const int y = at(2010) - referenceDrop;
  if (!blank(e.section)) text(e.section, 390, y);
  sheetOrSubUnit(*this, e.sheet, 460, y);
  if (!blank(e.parcel)) number(e.parcel, 530, y);
  sheetOrSubUnit(*this, e.subUnit, 690, y);
  referenceDrop += 50;
  continuedNote(*this, y);
}

void PreviousPages::printCommonUtility(std::size_t k) {
  const CommonUtility& e = utilities.at(k);
  const int y = unitNextRowY - utilityDrop;
  if (!blank(e.operation)) text(e.operation, 800, y);
  if (!blank(e.section)) text(e.section, 870, y);
  sheetOrSubUnit(*this, e.sheet, 930, y);
  if (!blank(e.parcel)) number(e.parcel, 1000, y);
  sheetOrSubUnit(*this, e.subUnit, 1140, y);
  utilityDrop += 50;
  continuedNote(*this, y);
}

void PreviousPages::closeReferenceBlock() {
  const int y1 = at(2050);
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
  if (!blank(a.substr(0, 50))) {
    text(std::string(uf::upToTwoBlanks(a.substr(0, 50))) + " " + std::string(a.substr(50, 6)) + " " +
             std::string(a.substr(56, 6)) + " " + std::string(a.substr(62, 6)),
         160, y);
  }
  if (!blank(a.substr(68, 4))) {
    text(std::string(uf::upToBlank(a.substr(68, 4))) + " " + std::string(a.substr(72, 4)) + " " +
             std::string(a.substr(76, 4)),
         1340, y);
  }
  if (!blank(a.substr(80, 2))) text(a.substr(80, 2), 1530, y);
  if (!blank(a.substr(82, 3))) text(a.substr(82, 3), 1610, y);
  if (!blank(a.substr(85, 2))) text(a.substr(85, 2), 1760, y);
  if (!blank(a.substr(87, 2))) text(a.substr(87, 2), 1910, y);
  rowOffset += 50;
  rowsUsed += 1;
}

void PreviousPages::printAddressRecord() {
  const std::string r = rec().substr(0, 350);
  const int y1 = at(2060);
  for (int i = 0; i < 3; ++i) {
    const std::string_view a = field(r, 17 + 68 * i, 68);
    if (blank(a)) break;
    const std::size_t skip = a[0] == '#' ? 8 : a[0] == '*' ? 6 : 0;
    std::string row(uf::upToTwoBlanks(a.substr(skip, 50 - skip)));
    for (int k = 0; k < 3; ++k) row += "  " + digitsEdit(a.substr(50 + 6 * k, 6), 6);
    if (blank(row)) continue;
    text(row, 160, at(2010));
    rowOffset += 50;
    rowsUsed += 1;
  }
  vertical(1, 100, y1, at(2050));
  vertical(1, 2000, y1, at(2050));
}

void PreviousPages::collectUnitReferences() {
  const std::string r = rec().substr(0, 350);
  for (int g = 0; g < 10; ++g) {
    const std::string_view s = field(r, 17 + 20 * g, 20);
    if (records::reference::isEmpty(s)) continue;
    UnitReference e;
    if (!blank(s.substr(0, 3))) e.section = s.substr(0, 3);
    if (!blank(s.substr(3, 4))) e.sheet = s.substr(3, 4);
    if (!blank(s.substr(7, 9))) e.parcel = referenceParcel(s.substr(3, 4), s.substr(7, 9));
    if (!blank(s.substr(16, 4))) e.subUnit = s.substr(16, 4);
    references.push_back(e);
  }
  nextReference = 1;
}

void PreviousPages::collectCommonUtilities() {
  const std::string r = rec().substr(0, 350);
  for (int g = 0; g < 9; ++g) {
    const std::string_view s = field(r, 17 + 21 * g, 21);
    if (records::utility::isEmpty(s)) continue;
    CommonUtility e;
    if (!blank(s.substr(0, 1))) e.operation = s.substr(0, 1);
    if (!blank(s.substr(1, 3))) e.section = s.substr(1, 3);
    if (!blank(s.substr(4, 4))) e.sheet = s.substr(4, 4);
    if (!blank(s.substr(8, 5))) e.parcel = uf::parcelPair(s.substr(8, 9));
    if (!blank(s.substr(17, 4))) e.subUnit = s.substr(17, 4);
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
  address.assign(89, ' ');
}

// The further references and common utilities, side by side, as many rows a
// page as the limit leaves, then the address line.
void PreviousPages::printReferenceBlock() {
  if (file.atEnd()) return fail(msg::kModelIncomplete);
  const int nRef = static_cast<int>(references.size());
  const int nUtil = static_cast<int>(utilities.size());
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
    line.lineValue = 1;
    line.x1 = 100;
    line.x2 = 2000;
    line.y1 = line.y2;
    horizontal();
    checkPageBreak(rowLimit);
    pageOpened();
  }
  for (;;) {
    const bool refLeft = nextReference <= nRef && !(nextReference == 0 && nRef == 0);
    const bool utilLeft = nextUtility <= nUtil && !(nextUtility == 0 && nUtil == 0);
    if (!refLeft && !utilLeft) break;
    auto column = [&](int count, int& next, int& rows, auto print) {
      const auto part = columnPart(count, next, rowsUsed, rowLimit);
      if (!part) return;
      rows = part->rows;
      for (int i = part->first; i <= part->last; ++i) print(static_cast<std::size_t>(i - 1));
    };
    column(nRef, nextReference, referenceRows, [&](std::size_t k) { printUnitReference(k); });
    column(nUtil, nextUtility, utilityRows, [&](std::size_t k) { printCommonUtility(k); });
    rowsUsed += std::max(referenceRows, utilityRows);
    nextReference += referenceRows;
    nextUtility += utilityRows;
    closeReferenceBlock();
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
  clearUnit();
}

}  // namespace engine::previous
