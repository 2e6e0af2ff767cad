#pragma once
// The units list: its heading once per page, each unit's main row, its further
// references and common utilities side by side, and its address lines.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/form_sections/UnitAddress.h"
#include "engine/form_sections/UnitLine.h"
#include "engine/previous_documents/PreviousPage.h"

namespace engine::previous {

class UnitsSection {
 public:
  explicit UnitsSection(PreviousPage& page) : p_(page) {}

  // A unit group, record by record as the page plan takes them: a '3' record
  // with the '4' and '5' records of its part, then at most one '6' record.
  void startGroup();
  void printUnitsHeading();
  void printUnitRow();
  void collectUnitReferences();
  void collectCommonUtilities();
  // The further references and common utilities side by side, then the address line.
  void printReferenceBlock();
  void printAddressRecord();
  void printSeparator();
  void clearUnit();

 private:
  class ListPages;
  // Entry k of a column, `drop` below the pass's first row.
  void printUnitReference(std::size_t k, int drop);
  void printCommonUtility(std::size_t k, int drop);
  void startUnit();

  PreviousPage& p_;
  std::string unitNumber_ = "   ";  // of the group, for the note on a continued list
  sections::UnitAddress address_{sections::kPreviousDocumentAddress};
  std::vector<sections::ListedReference> references_;
  std::vector<sections::ListedReference> utilities_;
  // 1 once a record of the column's type was read.
  int nextReference_ = 0, nextUtility_ = 0;
  int unitNextRowY_ = 0;
};

// A further reference's parcel text (a unit line's is formatParcel's).
std::string referenceParcel(std::string_view sheet, std::string_view nine);
// Leading zeros of the first eight bytes made blank; the ninth never changes.
std::string blankLeadingZeros(std::string_view nine);

}  // namespace engine::previous
