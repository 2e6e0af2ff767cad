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
  // Left and right columns advance by 50 on their own offsets, so references and utilities print
  // side by side from the same first row.
  const int y = listsY_ - column;
  printListedReference(p_, row, x, y);
  column += 50;
  printContinuedNote(p_, unitNumber_, y);
}

int UnitsSection::closeRows() {
  const int y1 = p_.at(2150);
  // The next row starts below the longer column: with 3 references and 1 utility the offsets are
  // 150 and 50, so rowOffset grows by 150. Both offsets then restart at 0.
  p_.rowOffset += std::max(columnL_, columnR_);
  const int y2 = p_.at(2050);
  p_.verticalLine(1, 100, y1, y2);
  p_.verticalLine(1, 2000, y1, y2);
  columnL_ = columnR_ = 0;
  return y2;
}

void UnitsSection::printUnitRows() {
  // Lists end only with the unit, so the end of the file here means missing data.
  if (p_.file.atEnd()) return p_.fail(msg::kModelIncomplete);
  struct Steps {
    UnitsSection& u;
    FormPage& p;
    void entry(bool reference, int k, int) {
      if (reference)
        u.printListed(u.references_[k], kReferenceColumns, u.columnL_);
      else
        u.printListed(u.utilities_[k], kUtilityColumns, u.columnR_);
    }
    void closeRows(bool addressFollows) {
      const int y2 = u.closeRows();
      // The bottom line is drawn only when no address row follows to close the block.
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
      // After a page break the heading is redrawn and the lists go on from the row under it.
      u.listsY_ = p.at(2010);
      p.bold9();
    }
  } steps{*this, p_};
  walkUnitLists(p_, lists_, kUnifiedFormLists, steps);
}

void UnitsSection::printUnitAddress() {
  // For a variation a blank street means no address row at all.
  if (p_.job.documentKind() == 'V' && address_.streetBlank()) return;
  address_.print(p_);
  p_.row();
}

}  // namespace engine::uf
