#pragma once
// The previous documents' own part of the page plan, shared by their printer
// and the page counter, so that "di N" is the pages printed by construction:
// where a document starts, when the technician's box needs a page, and the
// passes over a unit's reference and utility columns (the rows of the form
// sections are in SectionRows.h).

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/plans/ReferenceColumns.h"
#include "engine/core/plans/SectionRows.h"
#include "engine/core/records/Reference.h"
#include "engine/core/records/Unit.h"

namespace engine::previous {

inline constexpr int kPreviousNotesLines = 4;  // the notes frame, whatever the notes fill
inline constexpr int kLowestTechnicianBox = 120;

// Below the front block of a document's first page.
inline void startDocument(formrows::SectionRows& rows) {
  rows.rowsUsed = 7;
  rows.rowOffset = 50;
  rows.pageOffset = 0;
  rows.holdersHeadingDone = rows.unitsHeadingDone = rows.commonPartsHeadingDone = rows.newPage = false;
}
// The technician's box would run into the page's footer.
inline bool technicianNeedsPage(const formrows::SectionRows& rows) {
  return rows.at(1940) < kLowestTechnicianBox;
}

// A unit's further references and common utilities through the units' list
// walk, drawn by `pages`:
//   checkPageBreak(limit)   the page break of the rows, opening the new page;
//   pageOpened()            the units heading on a page opened for the lists;
//   reference(k, drop), utility(k, drop)  entry k (from 0), `drop` below the pass's first row;
//   openFrame(), closeFrame()  the pass's frame, before and after its rows are counted;
//   addressLine()           the address line, before its row is counted;
//   closingLine()           the line that closes a pass without an address line.
// `nextReference` and `nextUtility` are 1 once a record of their type was read.
template <typename Pages>
void referencePasses(formrows::SectionRows& rows, Pages& pages, int nReference, int nUtility,
                     int nextReference, int nextUtility) {
  struct Steps {
    formrows::SectionRows& rows;
    Pages& pages;
    int drop = 0;  // below the pass's first row, past its longer list
    void entry(bool reference, int k, int row) {
      if (reference)
        pages.reference(k, row * formrows::kRowHeight);
      else
        pages.utility(k, row * formrows::kRowHeight);
      drop = std::max(drop, (row + 1) * formrows::kRowHeight);
    }
    void closeRows(bool addressFollows) {
      pages.openFrame();
      rows.rowOffset += drop;
      drop = 0;
      pages.closeFrame();
      if (!addressFollows) pages.closingLine();
    }
    void putOff() { pages.closingLine(); }
    void address() {
      pages.addressLine();
      rows.row();
    }
    bool pageBreak() {
      pages.checkPageBreak(rows.rowLimit);
      return rows.newPage;
    }
    void heading() { pages.pageOpened(); }
  } steps{rows, pages};
  walkUnitLists(rows, UnitLists{nReference, nUtility, nextReference, nextUtility}, kPreviousDocumentLists,
                steps);
}

}  // namespace engine::previous
