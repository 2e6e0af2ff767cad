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

void UnitsSection::printUnitRows() {
  if (p_.file.atEnd()) return p_.fail(msg::kModelIncomplete);
  struct Steps {
    UnitsSection& u;
    SectionPage& p;
    void entry(bool reference, int k, int row) {
      const int drop = row * formrows::kRowHeight;
      if (reference) {
        u.printListed(u.references_[static_cast<std::size_t>(k)], kReferenceColumns, u.listsY_ - drop);
        u.referenceDrop_ = drop + formrows::kRowHeight;
      } else {
        u.printListed(u.utilities_[static_cast<std::size_t>(k)], kUtilityColumns, u.listsY_ - drop);
        u.utilityDrop_ = drop + formrows::kRowHeight;
      }
    }
    void closeRows(bool addressFollows) {
      const int y2 = u.closeRows();
      if (!addressFollows) p.horizontalLine(1, 100, 2000, y2);
    }
    void putOff() { closeRows(false); }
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
  } steps{*this, p_};
  walkUnitLists(p_, lists_, kUnifiedFormLists, steps);
}

void UnitsSection::printUnitAddress() {
  if (p_.job.documentKind() == 'V' && address_.streetBlank()) return;
  address_.print(p_);
  p_.row();
}

// The drawing of the previous documents' reference passes, which their page
// plan runs. The walk gives each entry's row in its pass; where the rows
// stand is this form's own: a reference below the rows taken so far (below an
// address line that opened the page too), a common utility below the unit's
// row or the heading, and the frame from the row's foot.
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
  previous::referencePasses(p_, pages, lists_.references, lists_.utilities, lists_.nextReference,
                            lists_.nextUtility);
  clearUnit();
}

}  // namespace engine::sections
