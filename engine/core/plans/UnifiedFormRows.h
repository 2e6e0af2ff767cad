#pragma once
// The unified form's own part of the page plan, shared by its printer and the
// page pre-count: the blocks after the form sections and the rows of its
// front block and notes (see SectionRows.h for the rest).

#include "engine/core/plans/SectionRows.h"

namespace engine::formrows {

inline constexpr int kDeclarationsLimit = 36;
inline constexpr int kOfficeBoxLimit = 40;

inline constexpr int frontBlockRows(char kind) { return kind == 'A' ? 7 : 12; }
// A variation's front block stands 290 taller than a new building's, so its
// sections start that much lower on the model's first page.
inline constexpr int kVariationFrontBlockDrop = 290;
// The model's first page, below its front block.
inline void startBelowFrontBlock(SectionRows& rows, char kind) {
  rows.rowsUsed += frontBlockRows(kind);
  if (kind != 'A') rows.rowOffset += kVariationFrontBlockDrop;
}
inline constexpr int kNotesLines = 5;  // the notes frame, whatever the notes fill
inline constexpr int kDeclarationsRows = 9;

}  // namespace engine::formrows
