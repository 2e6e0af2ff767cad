#pragma once
// The parts of the units list that both printers print alike: a unit line's
// first common utility and classification, the sheet or sub-unit of a
// reference, the rows of the further references and common utilities, and the
// note that names the unit a list goes on with after a page break.

#include <array>
#include <string>
#include <string_view>

#include "engine/form_sections/SectionPage.h"

namespace engine::sections {

// One row of a unit's further references or common utilities (the references
// have no operation).
struct ListedReference {
  std::string operation = " ", section = "   ", sheet = "    ", parcel = std::string(10, ' '),
              subUnit = "    ";
};
// A further reference, its parcel as the printer formats it.
ListedReference listedReference(std::string_view entry, std::string parcel);
ListedReference listedUtility(std::string_view entry);

// A parcel as printed: number/denominator, or the special forms of sheets
// starting "P*" and "V*" (10 bytes). Under "P*" an all-digit parcel shows its
// last six digits, or with `nineDigitsUnderP` its nine, leading zeros blanked.
std::string formatParcel(std::string_view sheet, std::string_view parcel9, bool nineDigitsUnderP = false);
// Rendita in cents edited as ZZ.ZZZ.ZZZ,99 (13 bytes).
std::string formatRendita(std::string_view cents10);

// Section, sheet, parcel and sub-unit columns of the two lists.
inline constexpr std::array<int, 4> kReferenceColumns{390, 460, 530, 690};
inline constexpr std::array<int, 4> kUtilityColumns{870, 930, 1000, 1140};
inline constexpr int kOperationX = 800;

// Right-aligned in four when all digits, else as it stands; blank prints nothing.
void printSheetOrSubUnit(SectionPage& p, std::string_view value, int x, int y);
void printListedReference(SectionPage& p, const ListedReference& r, const std::array<int, 4>& x, int y);
// On the first row printed on a page a break opened.
void printContinuedNote(SectionPage& p, std::string_view unitNumber, int y);
// A unit line from the first common utility to the surface.
void printUtilityAndClassification(SectionPage& p, std::string_view unitRecord, int y);

}  // namespace engine::sections
