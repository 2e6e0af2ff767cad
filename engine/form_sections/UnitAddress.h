#pragma once
// A unit's address row, taken from its unit record and printed after its
// lists, and the further addresses of its '6' record, in both printers.

#include <array>
#include <string>
#include <string_view>

#include "engine/form_sections/SectionPage.h"

namespace engine::sections {

// Where the two printers take the unit record's address fields differently.
struct UnitAddressRules {
  bool alwaysTakesStreet;  // a blank street replaces one taken before
  bool editsBuilding;      // an all-digit building loses its leading zeros
};
inline constexpr UnitAddressRules kUnifiedFormAddress{true, true};
inline constexpr UnitAddressRules kPreviousDocumentAddress{false, false};

class UnitAddress {
 public:
  explicit UnitAddress(UnitAddressRules rules) : rules_(rules) {}

  // The address fields of a unit record; each of the others only when not blank.
  void take(std::string_view unitRecord);
  void clear() { fields_ = Fields{}; }
  bool streetBlank() const;
  // The address row's frame and texts on the current row; the row itself is
  // the caller's to count.
  void print(SectionPage& p) const;

 private:
  struct Fields {
    std::string street = std::string(50, ' ');
    std::array<std::string, 3> civics{std::string(6, ' '), std::string(6, ' '), std::string(6, ' ')};
    std::array<std::string, 3> floors{std::string(4, ' '), std::string(4, ' '), std::string(4, ' ')};
    std::string staircase = "  ", interior = "   ", plot = "  ", building = "  ";
  };
  UnitAddressRules rules_;
  Fields fields_;
};

// The further addresses of the current '6' record, a row each, to the first
// empty entry; an entry whose line would be blank takes no row.
void printFurtherAddresses(SectionPage& p);

}  // namespace engine::sections
