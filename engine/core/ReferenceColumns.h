#pragma once
// A unit's reference and utility columns in the previous documents, side by
// side: the part of a column that goes on the current page. The page counter
// takes the same part as the printer, so its total is the pages printed.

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

}  // namespace engine
