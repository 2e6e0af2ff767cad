// A unit's two lists side by side and its address row, through the page
// plans' walks: the unified form's and the previous documents'.
#include <algorithm>

#include "engine/core/plans/PreviousDocumentRows.h"
#include "engine/core/plans/ReferenceColumns.h"
#include "engine/form_sections/UnitsSection.h"

namespace engine::sections {

using namespace formrecords;

void UnitsSection::printListed(const ListedReference& row, const std::array<int, 4>& x, int y) {
  printListedReference(p_, row, x, y);
  printContinuedNote(p_, unitNumber_, y);
}

int UnitsSection::closeRows() {
  const int y1 = p_.at(2150);
  p_.rowOffset += std::max(referenceDrop_, utilityDrop_);
  const int y2 = p_.at(2050);
  p_.verticalLine(1, 100, y1, y2);
  p_.verticalLine(1, 2000, y1, y2);
  referenceDrop_ = utilityDrop_ = 0;
  return y2;
}

bool UnitsSection::passOfList(int n, int& i, int& grant, bool left) {
  const auto pass = unitListPass(n, i, p_.rowsUsed, p_.rowLimit);
  if (!pass) return false;
  grant = pass->grant;
  int& drop = left ? referenceDrop_ : utilityDrop_;
  for (int k = pass->first; k <= pass->last; ++k, drop += formrows::kRowHeight) {
    if (left)
      printListed(references_[k - 1], kReferenceColumns, listsY_ - drop);
    else
      printListed(utilities_[k - 1], kUtilityColumns, listsY_ - drop);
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
    SectionPage& p;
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
  walkUnitLists(nL, nR, nextReference_, nextUtility_, addressShown_, steps);
}

void UnitsSection::printUnitAddress() {
  if (p_.job.documentKind() == 'V' && address_.streetBlank()) return;
  address_.print(p_);
  p_.row();
}

// The drawing of the previous documents' reference passes, which their page
// plan runs.
class UnitsSection::ListPages {
 public:
  explicit ListPages(UnitsSection& units) : s_(units), p_(units.p_) {}
  void checkPageBreak(int limit) { p_.checkPageBreak(limit); }
  void pageOpened() {
    s_.printHeading();
    s_.listsY_ = p_.at(2010);
    p_.bold9();
  }
  void reference(int k, int drop) {
    s_.printListed(s_.references_.at(static_cast<std::size_t>(k)), kReferenceColumns, p_.at(2010) - drop);
  }
  void utility(int k, int drop) {
    s_.printListed(s_.utilities_.at(static_cast<std::size_t>(k)), kUtilityColumns, s_.listsY_ - drop);
  }
  void openFrame() { frameTop_ = p_.at(2050); }
  void closeFrame() {
    p_.verticalLine(1, 100, frameTop_, p_.at(2000));
    p_.verticalLine(1, 2000, frameTop_, p_.at(2000));
  }
  void addressLine() { s_.address_.print(p_); }
  void closingLine() { p_.closingLine(); }

 private:
  UnitsSection& s_;
  SectionPage& p_;
  int frameTop_ = 0;
};

void UnitsSection::printReferenceBlock() {
  ListPages pages(*this);
  previous::referencePasses(p_, pages, static_cast<int>(references_.size()),
                            static_cast<int>(utilities_.size()), nextReference_, nextUtility_);
  clearUnit();
}

}  // namespace engine::sections
