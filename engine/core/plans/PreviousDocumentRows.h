#pragma once
// The previous documents' own part of the page plan, shared by their printer
// and the page counter, so that "di N" is the pages printed by construction:
// where a document starts, when the technician's box needs a page, and how far
// a pass over a unit's lists moves the rows below it (the walk of the lists is
// in ReferenceColumns.h, the rows of the form sections in SectionRows.h).

#include <algorithm>

#include "engine/core/plans/SectionRows.h"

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

// A pass of a unit's lists moves what follows down past its longer list's
// rows printed, which can be one more than the rows the pass takes (see
// unitListPass). The printer and the page counter both keep it, so the
// technician's box finds the same room in both.
class ListPassDrop {
 public:
  // Row `row` of the pass (from 0) is printed.
  void entry(int row) { rows_ = std::max(rows_, row + 1); }
  // The pass is over: the offsets move down past its rows.
  void close(formrows::SectionRows& rows) {
    rows.rowOffset += rows_ * formrows::kRowHeight;
    rows_ = 0;
  }

 private:
  int rows_ = 0;
};

}  // namespace engine::previous
