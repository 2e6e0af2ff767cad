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

}  // namespace engine
