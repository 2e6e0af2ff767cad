#include "engine/unified_form/UnitsSection.h"

#include "engine/core/UnifiedFormRows.h"
#include "engine/unified_form/FormRecords.h"
#include "engine/core/text/TextRules.h"
#include "engine/core/text/NumberOverDenominator.h"
#include "engine/unified_form/PageTexts.h"

namespace engine::uf {

std::string formatParcel(std::string_view sheet, std::string_view parcel9) {
  const std::string parcel = rt::padded(parcel9, 9);
  if (sheet.starts_with("P*") || sheet.starts_with("V*")) {
    std::string out;
    if (allDigits(parcel)) {
      out = "   " + zeroSuppressed(parcel.substr(3), 6);
    } else {
      out = parcel;
      if (sheet[0] == 'P')
        for (std::size_t i = 0; i < 8 && out[i] == '0'; ++i) out[i] = ' ';
    }
    return out + " ";
  }
  return numberOverDenominator(parcel);
}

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

void UnitsSection::resetLists() {
  references_.clear();
  utilities_.clear();
  iL_ = iR_ = 0;
}

void UnitsSection::clearUnit() {
  resetLists();
  address_ = Address{};
}

void UnitsSection::printHeading() {
  if (p_.unitsHeaderShown) return;
  const int top = p_.at(p_.unitsFrameTop());
  const int bottom = p_.at(p_.unitsFrameBottom());
  p_.horizontalLine(1, 100, 2000, top);
  p_.horizontalLine(0, 100, 2000, bottom);
  p_.verticalLine(1, 100, top, bottom);
  p_.verticalLine(1, 2000, top, bottom);
  p_.horizontalLine(0, 105, 2000, p_.at(2100));

  p_.bold9();
  p_.table(unitsHeading(), p_.at(0));
  p_.unitsHeaderShown = true;
  p_.rowsUsed += formrows::kUnitsTitleRows;

  p_.roman8();
  p_.table(unitsColumnHeadings(), p_.at(0));
  p_.verticalLine(1, 100, p_.at(2050), p_.at(2000));
  p_.verticalLine(1, 2000, p_.at(2050), p_.at(2000));
  p_.rowsUsed += formrows::kUnitsColumnRows;
  p_.downOffset += 50;
  p_.horizontalLine(1, 100, 2000, p_.at(2010));

  p_.roman8();
  // The address headings stand on one line, whatever their stored y.
  std::vector<PageTextItem> moved(unitAddressHeadings().begin(), unitAddressHeadings().end());
  for (auto& row : moved) row.y = kUnitAddressHeadingY;
  p_.table(moved, p_.at(0));
  p_.verticalLine(1, 100, p_.at(2050), p_.at(2000));
  p_.verticalLine(1, 2000, p_.at(2050), p_.at(2000));
  p_.downOffset += 50;
  p_.rowsUsed += formrows::kUnitsAddressHeadingRows;
}

void UnitsSection::referencePart(const std::string& value, int x, int y) {
  if (isBlank(value)) return;
  if (allDigits(value)) p_.count(zeroSuppressed(value, 4), x, y);
  else p_.text(value, x, y);
}

void UnitsSection::printUnitLine() {
  if (p_.file.atEnd()) return p_.fail(msg::kModelIncomplete);
  const std::string rec = p_.file.record();
  auto f = [&](const Field& field) { return fieldOf(rec, field); };
  const int y = p_.at(2010);
  p_.bold9();

  unitNumber_ = f(unit::Number);
  p_.text(zeroSuppressed(unitNumber_, 3), 105, y);
  const std::string special = f(unit::SpecialPart);
  if (special == "A      ") p_.text("BCNC", 160, y);
  else if (special == "0000000") p_.text("BCC", 160, y);
  const std::string operation = f(unit::Operation);
  if (!isBlank(operation)) p_.text(f(unit::ShowAsR) == "1" ? "R" : operation, 320, y);
  const std::string section = f(unit::Section);
  if (!isBlank(section)) p_.text(section, 390, y);
  const std::string sheet = f(unit::Sheet);
  referencePart(sheet, 460, y);
  if (!(isBlank(f(unit::ParcelNumber)) && f(unit::ParcelDenominator) == "0000"))
    p_.count(formatParcel(sheet, f(unit::Parcel)), 530, y);
  referencePart(f(unit::SubUnit), 690, y);

  // The first common-utility reference.
  const std::string utilityOperation = f(unit::UtilityOperation);
  if (!isBlank(utilityOperation)) p_.text(utilityOperation, 800, y);
  const std::string utilitySection = f(unit::UtilitySection);
  if (!isBlank(utilitySection)) p_.text(utilitySection, 870, y);
  referencePart(f(unit::UtilitySheet), 930, y);
  if (!isBlank(f(unit::UtilityParcelNumber))) p_.count(numberOverDenominator(f(unit::UtilityParcel)), 1000, y);
  referencePart(f(unit::UtilitySubUnit), 1140, y);

  const std::string zone = f(unit::CensusZone);
  if (!isBlank(zone)) p_.text(zone, 1230, y);
  p_.bold9();
  const std::string letter = f(unit::CategoryLetter);
  if (!isBlank(letter)) {
    p_.text(letter + "/", 1310, y);
    const std::string number = f(unit::CategoryNumber);
    if (!isBlank(number)) p_.count(zeroSuppressed(number, 2), 1330, y);
  }
  const std::string cls = f(unit::Class);
  if (!isBlank(cls)) p_.count(allDigits(cls) ? zeroSuppressed(cls, 2) : cls, 1370, y);
  const std::string consistency = f(unit::Consistency);
  if (!isBlank(consistency)) p_.count(consistency, 1410, y);
  const std::string surface = f(unit::Surface);
  if (!isBlank(surface) && surface != "00000") p_.count(zeroSuppressed(surface, 5), 1530, y);
  const std::string rendita = f(unit::Rendita);
  if (!isBlank(rendita) && !allChar(rendita, '0')) p_.text(formatRendita(rendita), 1630, y);
  const std::string form = f(unit::BuildingFormRef);
  if (!isBlank(form) && form != "0000") p_.text("SI", 1850, y);
  const std::string plan = f(unit::FloorPlanRef);
  if (!isBlank(plan) && plan != "0000000") p_.text("SI", 1930, y);

  // The address row comes after the lists.
  address_.address = rt::padded(unit::addressText(f(unit::Address)), unit::Address.width);
  const Field civics[] = {unit::Civic1, unit::Civic2, unit::Civic3};
  const Field floors[] = {unit::Floor1, unit::Floor2, unit::Floor3};
  for (int i = 0; i < 3; ++i) {
    const std::string civic = f(civics[i]);
    if (!isBlank(civic)) address_.civic[i] = allDigits(civic) ? zeroSuppressed(civic, 6) : civic;
    const std::string floor = f(floors[i]);
    if (!isBlank(floor)) address_.floor[i] = floor;
  }
  auto digitsIn = [](const std::string& v, std::size_t w) {
    return allDigits(v) ? zeroSuppressed(v, w) : v;
  };
  if (const auto v = f(unit::Staircase); !isBlank(v)) address_.staircase = v;
  if (const auto v = f(unit::Interior); !isBlank(v)) address_.interior = digitsIn(v, 3);
  if (const auto v = f(unit::Plot); !isBlank(v)) address_.plot = digitsIn(v, 2);
  if (const auto v = f(unit::Building); !isBlank(v)) address_.building = digitsIn(v, 2);

  p_.verticalLine(1, 100, p_.at(2050), p_.at(2000));
  p_.verticalLine(1, 2000, p_.at(2050), p_.at(2000));
  p_.downOffset += 50;
  p_.rowsUsed += formrows::kLineRows;
  listsY_ = p_.at(2010);
}

void UnitsSection::addReferenceRows() {
  const std::string& rec = p_.file.record();
  for (std::size_t k = 1; k <= reference::Entries.count; ++k) {
    const std::string entry = entryOf(rec, reference::Entries, k);
    if (reference::isEmpty(entry)) continue;
    ReferenceRow row{fieldOf(entry, reference::Section), fieldOf(entry, reference::Sheet),
                     std::string(10, ' '), fieldOf(entry, reference::SubUnit)};
    if (!(isBlank(fieldOf(entry, reference::ParcelNumber)) &&
          fieldOf(entry, reference::ParcelDenominator) == "0000"))
      row.parcel = formatParcel(row.sheet, fieldOf(entry, reference::Parcel));
    references_.push_back(std::move(row));
  }
  iL_ = 1;
}

void UnitsSection::addUtilityRows() {
  const std::string& rec = p_.file.record();
  for (std::size_t k = 1; k <= utility::Entries.count; ++k) {
    const std::string entry = entryOf(rec, utility::Entries, k);
    if (utility::isEmpty(entry)) continue;
    UtilityRow row{fieldOf(entry, utility::Operation),
                   {fieldOf(entry, utility::Section), fieldOf(entry, utility::Sheet), std::string(10, ' '),
                    fieldOf(entry, utility::SubUnit)}};
    if (!isBlank(fieldOf(entry, utility::ParcelNumber)))
      row.reference.parcel = numberOverDenominator(fieldOf(entry, utility::Parcel));
    utilities_.push_back(std::move(row));
  }
  iR_ = 1;
}

}  // namespace engine::uf
