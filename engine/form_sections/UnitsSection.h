#pragma once
// Quadro U, the units, in the unified form and in the previous documents: the
// heading once per page, one line per unit, the unit's further references and
// common utilities side by side over as many pages as they need, and its
// address row. The two printers differ in the heading's frame, the unified
// form's extra columns and the parcel rules: their UnitsLayout says which.

#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine/core/plans/ReferenceColumns.h"
#include "engine/form_sections/SectionPage.h"
#include "engine/form_sections/UnitAddress.h"
#include "engine/form_sections/UnitLine.h"

namespace engine::sections {

// A line of the heading's frame at base y values.
struct FrameLine {
  int value, x1, y1, x2, y2;
};

struct UnitsLayout {
  // The heading's frame: drawn first, then the lines under the column
  // headings, under the title band once its rows are counted, and under the
  // address headings.
  std::array<FrameLine, 4> frame;
  int laterPagesRaise;  // the frame stands this much higher on pages after the first
  std::span<const FrameLine> underColumns;
  std::span<const FrameLine> underTitle;
  std::span<const FrameLine> underAddresses;
  // The unit line's special part, "R" for the operation, rendita, building
  // form and floor plan.
  bool extraColumns;
  // No parcel is printed when its number is blank and its denominator "0000";
  // otherwise only when all nine bytes are blank.
  bool zeroDenominatorIsNoParcel;
  // A further reference's all-digit parcel under a "P*" sheet keeps its nine
  // bytes, leading zeros blanked, where a unit line shows its last six.
  bool referencesKeepNineDigits;
  UnitAddressRules address;
};
extern const UnitsLayout kUnifiedFormUnits;
extern const UnitsLayout kPreviousDocumentUnits;

class UnitsSection {
 public:
  UnitsSection(SectionPage& page, const UnitsLayout& layout)
      : p_(page), layout_(layout), address_(layout.address) {}

  void printHeading();
  // Record '3': the unit line; the unit's lists start anew.
  void printUnitLine();
  void addReferences();  // record '4'
  void addUtilities();   // record '5'
  // The line under the unit, thin when another unit follows.
  void closeUnit(bool another);
  // Before the next unit: lists and address are cleared.
  void clearUnit();

  // The unified form's walk over the lists, with the address row.
  void printUnitRows();

  // The previous documents' walk over the lists, with the address line.
  void printReferenceBlock();

 private:
  struct SharedListSteps;
  void line(const FrameLine& l, int raise = 0);
  void resetLists();
  bool noParcel(std::string_view number, std::string_view parcel9) const;
  // A listed row at y, with the note of a continued list on a page's first.
  void printListed(const ListedReference& row, const std::array<int, 4>& x, int y);
  void printUnitAddress();
  int closeRows();  // the y of the rows' bottom line

  SectionPage& p_;
  const UnitsLayout& layout_;
  std::string unitNumber_ = "   ";  // for the note on a continued list
  std::vector<ListedReference> references_;
  std::vector<ListedReference> utilities_;
  UnitAddress address_;
  UnitLists lists_;
  int referenceDrop_ = 0, utilityDrop_ = 0;
  int listsY_ = 0;  // page y of the lists' first row
};

}  // namespace engine::sections
