#pragma once
// A unit's reference and utility columns, side by side: the part of a column
// that goes on the current page, in the previous documents and in the unified
// form. The page counter takes the same part as the printers, so its total is
// the pages printed.

#include <algorithm>
#include <optional>

namespace engine {

struct ColumnPart {
  int first;  // entries first..last (1-based); none when last < first
  int last;
  int rows;   // the rows the column takes on this page
};

// Nothing when the column is empty or done. `next` moves one on past an entry
// carried over from the page before.
inline std::optional<ColumnPart> columnPart(int count, int& next, int rowsUsed, int rowLimit) {
  if (count <= 0 || next > count) return std::nullopt;
  int quota;
  int rows;
  if (count + rowsUsed - next <= rowLimit) {
    quota = count;
    rows = count - next + 1;
  } else {
    quota = rowLimit - rowsUsed;
    rows = rowLimit - rowsUsed;
  }
  if (next > 1) next += 1;
  return ColumnPart{next, std::min(quota + next, count), rows};
}

struct ListPass {
  int first;  // rows first..last printed (1-based); none when last < first
  int last;
  int grant;  // the rows the pass takes
  bool putOff;
};

// The unified form's pass over one of the columns: as many rows as the page
// still takes. A pass that cannot print them all prints one row more than it
// grants, and `next` moves one on past that row. When the page is already full
// nothing is printed and the column is put off: the page breaks first, so no
// row is printed twice or below the row limit. Nothing when the column is
// empty or done.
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

// A unit's two lists side by side and its address row, pass by pass, as the
// unified form lays them out; the printer draws and the page count counts
// through the same walk. `steps` gives:
//   bool pass(int count, int& next, int& grant, bool left)  (true: put off)
//   void addRows(int rows); bool pageHasRoom()
//   void closeRows(bool addressFollows); void address()
//   bool pageBreak()  (true: a page was opened)
//   void heading(); void brokenWithoutHeading()
// `iL`, `iR`: the lists' next rows; `addressShown` says whether the address
// row is done.
template <typename Steps>
void walkUnitLists(int nL, int nR, int& iL, int& iR, bool& addressShown, Steps& steps) {
  auto address = [&] {
    steps.address();
    addressShown = true;
  };
  while (((nL > 0 || iL > 0) && iL <= nL) || ((nR > 0 || iR > 0) && iR <= nR)) {
    int grantL = 0, grantR = 0;
    // A one-row list put off reads as done by its index; its row is still to come.
    bool putOff = steps.pass(nL, iL, grantL, true);
    putOff = steps.pass(nR, iR, grantR, false) || putOff;
    steps.addRows(std::max(grantL, grantR));
    iL += grantL;
    iR += grantR;

    const bool addressNow = iL >= nL && iR >= nR && steps.pageHasRoom() && !addressShown;
    steps.closeRows(addressNow);
    if (addressNow) address();

    const bool broke = steps.pageBreak();
    if ((broke && iL < nL) || iR < nR || ((iL == nL || iR == nR) && !addressShown)) {
      steps.heading();
    } else if (broke) {
      steps.brokenWithoutHeading();
    }
    if (!putOff && !(iL < nL) && !(iR < nR) && nL > 0 && nR > 0 && !addressShown) address();
  }
}

}  // namespace engine
