// The unit's two lists side by side, the address row and further addresses.
#include <algorithm>

#include "engine/core/plans/ReferenceColumns.h"
#include "engine/core/plans/UnifiedFormRows.h"
#include "engine/form_sections/FormRecords.h"
#include "engine/core/text/TextRules.h"
#include "engine/form_sections/PageTexts.h"
#include "engine/unified_form/UnitsSection.h"

namespace engine::uf {

void UnitsSection::printListed(const ListedReference& row, const std::array<int, 4>& x, int& column) {
  const int y = listsY_ - column;
  printListedReference(p_, row, x, y);
  column += 50;
  printContinuedNote(p_, unitNumber_, y);
}

int UnitsSection::closeRows() {
  const int y1 = p_.at(2150);
  p_.rowOffset += std::max(columnL_, columnR_);
  const int y2 = p_.at(2050);
  p_.verticalLine(1, 100, y1, y2);
  p_.verticalLine(1, 2000, y1, y2);
  columnL_ = columnR_ = 0;
  return y2;
}

bool UnitsSection::passOfList(int n, int& i, int& grant, bool left) {
  const auto pass = unitListPass(n, i, p_.rowsUsed, p_.rowLimit);
  if (!pass) return false;
  grant = pass->grant;
  for (int k = pass->first; k <= pass->last; ++k) {
    if (left) printListed(references_[k - 1], kReferenceColumns, columnL_);
    else printListed(utilities_[k - 1], kUtilityColumns, columnR_);
  }
  return pass->putOff;
}

void UnitsSection::printUnitRows() {
  if (p_.file.atEnd()) return p_.fail(msg::kModelIncomplete);
  const int nL = static_cast<int>(references_.size());
  const int nR = static_cast<int>(utilities_.size());
  if (nL == 0 && nR == 0) {
    closeRows();
    printUnitAddress();
    addressShown_ = true;
    return;
  }
  struct Steps {
    UnitsSection& u;
    FormPage& p;
    bool pass(int n, int& next, int& grant, bool left) { return u.passOfList(n, next, grant, left); }
    void addRows(int rows) { p.rowsUsed += rows; }
    bool pageHasRoom() const { return p.rowsUsed < p.rowLimit; }
    void closeRows(bool addressFollows) {
      const int y2 = u.closeRows();
      if (!addressFollows) p.horizontalLine(1, 100, 2000, y2);
    }
    void address() { u.printUnitAddress(); }
    bool pageBreak() {
      p.checkPageBreak(p.rowLimit);
      return p.newPage;
    }
    void heading() {
      u.printHeading();
      u.listsY_ = p.at(2010);
      p.bold9();
    }
    void brokenWithoutHeading() {
      p.holdersHeadingDone = false;
      p.unitsHeadingDone = false;
      p.rowOffset = 0;
    }
  } steps{*this, p_};
  walkUnitLists(nL, nR, iL_, iR_, addressShown_, steps);
}

void UnitsSection::printUnitAddress() {
  if (p_.job.documentKind() == 'V' && address_.streetBlank()) return;
  address_.print(p_);
  p_.row();
}

}  // namespace engine::uf
