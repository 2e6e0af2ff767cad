// A unit's two lists side by side and its address row, through the page
// plans' walk, under the unified form's rules and the previous documents'.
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

// The walk's steps both forms take alike: a page break, and the lists' heading.
struct UnitsSection::SharedListSteps {
  UnitsSection& u;
  SectionPage& p;
  bool pageBreak() {
    p.checkPageBreak(p.rowLimit);
    return p.newPage;
  }
  void heading() {
    u.printHeading();
    u.listsY_ = p.at(2010);
    p.bold9();
  }
};

void UnitsSection::printUnitRows() {
  if (p_.file.atEnd()) return p_.fail(msg::kModelIncomplete);
  struct Steps : SharedListSteps {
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
  } steps{{*this, p_}};
  walkUnitLists(p_, lists_, kUnifiedFormLists, steps);
}

void UnitsSection::printUnitAddress() {
  if (p_.job.documentKind() == 'V' && address_.streetBlank()) return;
  address_.print(p_);
  p_.row();
}

// The previous documents' walk over the lists, with the address line. The
// walk gives each entry's row in its pass; where the rows stand is this form's
// own: a reference below the rows taken so far (below an address line that
// opened the page too), a common utility below the unit's row or the heading,
// and the frame from the row's foot.
void UnitsSection::printReferenceBlock() {
  struct Steps : SharedListSteps {
    previous::ListPassDrop drop;
    void entry(bool reference, int k, int row) {
      const int down = row * formrows::kRowHeight;
      if (reference)
        u.printListed(u.references_.at(static_cast<std::size_t>(k)), kReferenceColumns, p.at(2010) - down);
      else
        u.printListed(u.utilities_.at(static_cast<std::size_t>(k)), kUtilityColumns, u.listsY_ - down);
      drop.entry(row);
    }
    void closeRows(bool addressFollows) {
      const int top = p.at(2050);
      drop.close(p);
      p.verticalLine(1, 100, top, p.at(2000));
      p.verticalLine(1, 2000, top, p.at(2000));
      if (!addressFollows) p.closingLine();
    }
    void putOff() { p.closingLine(); }
    void address() {
      u.address_.print(p);
      p.row();
    }
  } steps{{*this, p_}, {}};
  walkUnitLists(p_, lists_, kPreviousDocumentLists, steps);
  clearUnit();
}

}  // namespace engine::sections
