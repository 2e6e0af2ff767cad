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

// The rows of the form sections, the same as in the unified form.
using namespace formrows;

inline constexpr int kPreviousNotesLines = 4;  // the notes frame, whatever the notes fill
inline constexpr int kLowestTechnicianBox = 120;

// Below the front block of a document's first page.
inline void startDocument(SectionRows& rows) {
  rows.rowsUsed = 7;
  rows.rowOffset = 50;
  rows.pageOffset = 0;
  rows.holdersHeadingDone = rows.unitsHeadingDone = rows.commonPartsHeadingDone = rows.newPage = false;
}
// The technician's box would run into the page's footer.
inline bool technicianNeedsPage(const SectionRows& rows) { return rows.at(1940) < kLowestTechnicianBox; }

// A unit's further references and common utilities side by side, pass by pass
// against the row limit, the units heading repeated on each new page, then the
// address line. `nextReference` and `nextUtility` are 1 once a record of their
// type was read, even one whose entries were all empty. The pages drawn come
// from `pages`:
//   checkPageBreak(limit)   the page break of the rows, opening the new page;
//   pageOpened()            the units heading on a page opened for the lists;
//   reference(k, drop), utility(k, drop)  entry k (from 0), `drop` below the pass's first row;
//   openFrame(), closeFrame()  the pass's frame, before and after its rows are counted;
//   addressLine()           the address line, before its row is counted;
//   closingLine()           the line that closes a pass without an address line.
template <typename Pages>
void referencePasses(SectionRows& rows, Pages& pages, int nReference, int nUtility, int nextReference,
                     int nextUtility) {
  bool addressPrinted = false;
  auto addressLine = [&] {
    pages.addressLine();
    rows.row();
    addressPrinted = true;
  };
  // Nothing to list: a single common utility is not listed either.
  if (nReference == 0 && nUtility <= 1) {
    pages.openFrame();
    pages.closeFrame();
    addressLine();
    return;
  }
  int referenceRows = 0, utilityRows = 0;
  auto pageOpened = [&] {
    pages.pageOpened();
    referenceRows = utilityRows = 0;
  };
  // A listing that would start on a full page starts on the next one, so no
  // entry is printed twice.
  if (rows.rowLimit <= rows.rowsUsed) {
    pages.closingLine();
    pages.checkPageBreak(rows.rowLimit);
    pageOpened();
  }
  for (;;) {
    const bool referencesLeft = nextReference <= nReference && !(nextReference == 0 && nReference == 0);
    const bool utilitiesLeft = nextUtility <= nUtility && !(nextUtility == 0 && nUtility == 0);
    if (!referencesLeft && !utilitiesLeft) break;
    // A column done keeps the rows of its last pass.
    int referenceDrop = 0, utilityDrop = 0;
    auto column = [&](int count, int& next, int& columnRows, int& drop, auto print) {
      const auto part = columnPart(count, next, rows.rowsUsed, rows.rowLimit);
      if (!part) return;
      columnRows = part->rows;
      for (int i = part->first; i <= part->last; ++i, drop += kRowHeight) print(i - 1, drop);
    };
    column(nReference, nextReference, referenceRows, referenceDrop,
           [&](int k, int drop) { pages.reference(k, drop); });
    column(nUtility, nextUtility, utilityRows, utilityDrop, [&](int k, int drop) { pages.utility(k, drop); });
    rows.rowsUsed += std::max(referenceRows, utilityRows);
    nextReference += referenceRows;
    nextUtility += utilityRows;
    pages.openFrame();
    rows.rowOffset += std::max(referenceDrop, utilityDrop);
    pages.closeFrame();
    if (nextReference >= nReference && nextUtility >= nUtility && rows.rowLimit > rows.rowsUsed && !addressPrinted)
      addressLine();
    else
      pages.closingLine();
    pages.checkPageBreak(rows.rowLimit);
    if (rows.newPage && (nReference > nextReference || nUtility > nextUtility ||
                         ((nextReference == nReference || nextUtility == nUtility) && !addressPrinted)))
      pageOpened();
    if ((nextReference >= nReference || nextUtility >= nUtility) && nReference > 0 && nUtility > 0 &&
        !addressPrinted)
      addressLine();
  }
  // A column that ends a full page still gets its address line, at the top
  // of the next page.
  if (!addressPrinted) addressLine();
}

}  // namespace engine::previous
