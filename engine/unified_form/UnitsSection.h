#pragma once
// Quadro U: the heading once per page, one line per unit, then the unit's
// further references and common utilities side by side over as many pages as
// they need, the address row and the further addresses.

#include <array>
#include <string>
#include <vector>

#include "engine/core/plans/ReferenceColumns.h"
#include "engine/form_sections/UnitAddress.h"
#include "engine/form_sections/UnitLine.h"
#include "engine/unified_form/FormPage.h"

namespace engine::uf {

// Rendita in cents edited as ZZ.ZZZ.ZZZ,99 (13 bytes).
std::string formatRendita(std::string_view cents10);

class UnitsSection {
 public:
  explicit UnitsSection(FormPage& page) : p_(page) {}

  void printHeading();
  // Record '3': the unit line; starts the unit's lists.
  void printUnitLine();
  void addReferenceRows();  // record '4'
  void addUtilityRows();    // record '5'
  void printUnitRows();
  void printUnitAddress();
  // The unit line starts the unit's lists anew.
  void resetLists();
  // Before the next unit: lists and address are cleared.
  void clearUnit();

 private:
  // A listed row on the next row of its column.
  void printListed(const ListedReference& row, const std::array<int, 4>& x, int& column);
  int closeRows();  // the y of the rows' bottom line

  FormPage& p_;
  std::string unitNumber_ = "   ";
  std::vector<ListedReference> references_;
  std::vector<ListedReference> utilities_;
  UnitAddress address_{kUnifiedFormAddress};
  UnitLists lists_;
  int columnL_ = 0, columnR_ = 0;
  int listsY_ = 0;  // page y of the lists' first row
};

}  // namespace engine::uf
