/*
 * Collects a unit's address from its unit records into padded slots and prints them as one framed
 * row. The further addresses of a '6' record print one row each. A slot takes only non-blank
 * values, so take can run for several records and keep what earlier records gave, until clear
 * restores the blanks.
 */
#include "engine/form_sections/UnitAddress.h"

#include "engine/core/text/FixedLine.h"
#include "engine/core/text/TextRules.h"
#include "engine/form_sections/FormRecords.h"

namespace engine::sections {

using namespace formrecords;

namespace {

constexpr Field kCivics[] = {unit::Civic1, unit::Civic2, unit::Civic3};
constexpr Field kFloors[] = {unit::Floor1, unit::Floor2, unit::Floor3};
constexpr Field kEntryCivics[] = {address::Civic1, address::Civic2, address::Civic3};

// Zero-suppressed in n when all digits, else as it stands.
std::string digitsEdit(std::string_view s, std::size_t n) {
  return allDigits(s) ? zeroSuppressed(s, n) : std::string(s);
}

void setUnlessBlank(std::string& slot, const std::string& value) {
  if (!isBlank(value)) slot = value;
}

}  // namespace

void UnitAddress::take(std::string_view r) {
  auto f = [&](const Field& field) { return fieldOf(r, field); };
  const std::string street = rt::padded(unit::addressText(f(unit::Address)), unit::Address.width);
  // Under the unified form's rule a blank street replaces a street taken before; otherwise
  // setUnlessBlank keeps the earlier street.
  if (rules_.alwaysTakesStreet)
    fields_.street = street;
  else
    setUnlessBlank(fields_.street, street);
  for (std::size_t i = 0; i < 3; ++i) {
    setUnlessBlank(fields_.civics[i], digitsEdit(f(kCivics[i]), 6));
    setUnlessBlank(fields_.floors[i], f(kFloors[i]));
  }
  setUnlessBlank(fields_.staircase, f(unit::Staircase));
  setUnlessBlank(fields_.interior, digitsEdit(f(unit::Interior), 3));
  setUnlessBlank(fields_.plot, digitsEdit(f(unit::Plot), 2));
  const std::string building = f(unit::Building);
  setUnlessBlank(fields_.building, rules_.editsBuilding ? digitsEdit(building, 2) : building);
}

bool UnitAddress::streetBlank() const { return isBlank(fields_.street); }

void UnitAddress::print(SectionPage& p) const {
  p.verticalLine(1, 100, p.at(2050), p.at(2000));
  p.verticalLine(1, 2000, p.at(2050), p.at(2000));
  p.bold9();
  const int y = p.at(2020);
  const Fields& a = fields_;
  // The street is cut at its first double blank, then the three civics follow, each after one
  // blank, within 150 bytes.
  if (!isBlank(a.street)) {
    FixedLine line(150);
    line.add(upToTwoBlanks(a.street))
        .add(" ")
        .add(a.civics[0])
        .add(" ")
        .add(a.civics[1])
        .add(" ")
        .add(a.civics[2]);
    p.text(line.text(), 160, y);
  }
  // The floors print only when the first floor is given. The first is cut at its first blank; the
  // other two go as they stand.
  if (!isBlank(a.floors[0]))
    p.text(std::string(upToBlank(a.floors[0])) + " " + a.floors[1] + " " + a.floors[2], 1340, y);
  for (auto [value, x] : {std::pair{&a.staircase, 1530}, std::pair{&a.interior, 1610},
                          std::pair{&a.plot, 1760}, std::pair{&a.building, 1910}})
    if (!isBlank(*value)) p.text(*value, x, y);
}

void printFurtherAddresses(SectionPage& p) {
  // y1 is taken before any row is counted, so the side lines reach from above the first address to
  // the foot of the last row.
  const std::string rec = p.rec();
  const int y1 = p.at(2060);
  for (std::size_t k = 1; k <= address::Entries.count; ++k) {
    const std::string entry = entryOf(rec, address::Entries, k);
    if (address::isEmpty(entry)) break;
    std::string line(upToTwoBlanks(unit::addressText(fieldOf(entry, address::Address))));
    for (const Field& civic : kEntryCivics) line += "  " + digitsEdit(fieldOf(entry, civic), 6);
    // A blank line is skipped without row(), so it leaves no gap, while an empty entry ends the
    // list.
    if (isBlank(line)) continue;
    p.text(line, 160, p.at(2010));
    p.row();
  }
  p.verticalLine(1, 100, y1, p.at(2050));
  p.verticalLine(1, 2000, y1, p.at(2050));
}

}  // namespace engine::sections
