#pragma once
// The unified form's own part of the page plan, shared by its printer and the
// page pre-count: the blocks after the form sections and the rows of its
// front block and notes (see SectionRows.h for the rest).

#include "engine/core/plans/SectionRows.h"

namespace engine::formrows {

inline constexpr int kDeclarationsLimit = 36;
inline constexpr int kOfficeBoxLimit = 40;

inline constexpr int frontBlockRows(char kind) { return kind == 'A' ? 7 : 12; }
inline constexpr int kNotesLines = 5;  // the notes frame, whatever the notes fill
inline constexpr int kNotesRows = kBlockTitleRows + kNotesLines;
inline constexpr int kDeclarationsRows = 9;

}  // namespace engine::formrows
