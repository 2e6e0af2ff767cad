#pragma once
// A unit's further references and common utilities, side by side, pass by
// pass over the pages, then its address row: one walk for the unified form and
// the previous documents, which their printers draw through and their page
// counters count through, so the count is the pages printed.

#include <algorithm>
#include <optional>

#include "engine/core/plans/SectionRows.h"

namespace engine {

// A unit's two lists as the walk takes them. A list's next entry is 1 once a
// record of its type was read, even one whose entries were all empty; a list
// without any record keeps 0. The difference shows in the units heading that
// a page opened for the lists gets.
struct UnitLists {
  int references = 0;
  int utilities = 0;
  int nextReference = 0;
  int nextUtility = 0;

  void addReferences(int entries) {
    references += entries;
    nextReference = 1;
  }
  void addUtilities(int entries) {
    utilities += entries;
    nextUtility = 1;
  }
};

// Where the two forms lay the lists out differently.
struct UnitListRules {
  // A lone common utility of a unit without further references is listed.
  bool loneUtilityListed;
  // With both lists, the address row comes right after the page break that
  // follows the end of the first list to end; otherwise after both lists.
  bool addressAfterFirstListEnds;
};
inline constexpr UnitListRules kUnifiedFormLists{true, false};
// The previous documents leave a lone utility out and put the address line
// on the new page between the end of one list and the rest of the other.
// A one-entry list that starts on a full page prints at that page's foot,
// where a longer list goes to the next page: a pass takes a list whole when
// its span from the next entry stays within the row limit. One entry on a full
// page spans rowsUsed + count - next = limit + 1 - 1 = limit, within it, so the
// quota (`cap`) is the list's count and its row prints one past the limit;
// n > 1 entries span limit + n - 1, past it, so the quota is the rows left,
// none, and the list is put off.
inline constexpr UnitListRules kPreviousDocumentLists{false, true};

struct ListPass {
  int first;  // rows first..last printed (1-based); none when last < first
  int last;
  int grant;  // the rows the pass takes
  bool putOff;
};

// One pass over a list: as many rows as the page still takes. A row prints
// past the row limit by design in two cases: a pass that cannot print them all
// prints one row more than it grants (`next` moves one on past that row), and
// a list whose span from `next` stays within the limit is taken whole, even on
// a full page (a one-entry list, see kPreviousDocumentLists). Otherwise a full
// page prints nothing and puts the list off: the page breaks first, so no row
// is printed twice. Nothing when the list is empty or done.
inline std::optional<ListPass> unitListPass(int count, int& next, int rowsUsed, int rowLimit) {
  if (count <= 0 || next > count) return std::nullopt;
  int cap;
  int grant;
  if (rowsUsed + count - next > rowLimit) {
    cap = rowLimit - rowsUsed;
    grant = cap;
    if (cap < 0 || (cap == 0 && next == 1)) return ListPass{next, next - 1, 0, true};
  } else {
    cap = count;
    grant = count - next + 1;
  }
  if (next > 1) next += 1;
  return ListPass{next, std::min(cap + next, count), grant, false};
}

// The walk, against the unit's row limit (set by the unit's page break).
// `steps` draws, or only counts:
//   entry(bool reference, int k, int row)  entry k (from 0) of a list, on row `row` of the pass;
//   closeRows(bool addressFollows)   after a pass: the rows' frame, and their
//                                    bottom line unless the address row follows;
//   putOff()                         a pass that found the page full and printed nothing;
//   address()                        the address row, taking its row when it prints one;
//   pageBreak()                      the page break of the rows; true when a page was opened;
//   heading()                        the units heading on a page opened for the lists.
template <typename Steps>
void walkUnitLists(formrows::SectionRows& rows, UnitLists lists, const UnitListRules& rules, Steps& steps) {
  const int nL = lists.references, nR = lists.utilities;
  int& iL = lists.nextReference;
  int& iR = lists.nextUtility;
  bool addressShown = false;
  auto address = [&] {
    steps.address();
    addressShown = true;
  };
  if (nL == 0 && (nR == 0 || (nR == 1 && !rules.loneUtilityListed))) {
    steps.closeRows(true);
    return address();
  }
  auto left = [](int n, int i) { return i <= n && !(i == 0 && n == 0); };
  while (left(nL, iL) || left(nR, iR)) {
    int grantL = 0, grantR = 0;
    bool putOffL = false, putOffR = false;
    auto pass = [&](int n, int& next, int& grant, bool& putOff, bool reference) {
      const auto p = unitListPass(n, next, rows.rowsUsed, rows.rowLimit);
      if (!p) return;
      grant = p->grant;
      putOff = p->putOff;
      for (int k = p->first; k <= p->last; ++k) steps.entry(reference, k - 1, k - p->first);
    };
    pass(nL, iL, grantL, putOffL, true);
    pass(nR, iR, grantR, putOffR, false);
    rows.rowsUsed += std::max(grantL, grantR);
    iL += grantL;
    iR += grantR;

    const bool addressNow = iL >= nL && iR >= nR && rows.rowsUsed < rows.rowLimit && !addressShown;
    if ((putOffL || putOffR) && grantL == 0 && grantR == 0)
      steps.putOff();
    else
      steps.closeRows(addressNow);
    if (addressNow) address();

    if (steps.pageBreak() && (iL < nL || iR < nR || ((iL == nL || iR == nR) && !addressShown)))
      steps.heading();
    // A list put off reads as done by its index when it has one row; that row is still to come.
    const bool endedL = iL >= nL && !putOffL, endedR = iR >= nR && !putOffR;
    const bool ended = rules.addressAfterFirstListEnds ? endedL || endedR : endedL && endedR;
    if (ended && nL > 0 && nR > 0 && !addressShown) address();
  }
  // A list that ends a full page still gets its address row, at the top of the next page.
  if (!addressShown) address();
}

}  // namespace engine
