#pragma once
// The unified form's page plan, shared by its printer and the page pre-count:
// rows of 5 mm counted from the top of the sections' area, each block going to
// a new page when the rows used have reached its limit.

namespace engine::formrows {

inline constexpr int kHolderLimit = 41;
inline constexpr int kUnitLimit = 43;
inline constexpr int kCommonPartLimit = 42;
inline constexpr int kNotesLimit = 40;
inline constexpr int kDeedsLimit = 39;
inline constexpr int kDeclarationsLimit = 36;
inline constexpr int kOfficeBoxLimit = 40;

// The rows each step takes.
inline constexpr int frontBlockRows(char kind) { return kind == 'A' ? 7 : 12; }
inline constexpr int kLineRows = 1;  // a unit line, an address line, a common part
inline constexpr int kHoldersStripRows = 1;  // once a page, above its first holder
inline constexpr int kHolderRows = 4;
inline constexpr int kUnitsTitleRows = 2;
inline constexpr int kUnitsColumnRows = 1;
inline constexpr int kUnitsAddressHeadingRows = 1;
inline constexpr int kUnitsHeadingRows = kUnitsTitleRows + kUnitsColumnRows + kUnitsAddressHeadingRows;
inline constexpr int kCommonPartsHeadingRows = 2;
inline constexpr int kBlockTitleRows = 1;  // the notes' or the deeds' title
inline constexpr int kNotesLines = 5;      // the notes frame, whatever the notes fill
inline constexpr int kNotesRows = kBlockTitleRows + kNotesLines;
inline constexpr int kDeedsHeadingRows = 2;
inline constexpr int kDeedRows = 3;  // whatever the deeds print
inline constexpr int kDeedsRows = kBlockTitleRows + kDeedsHeadingRows + kDeedRows;
inline constexpr int kDeclarationsRows = 9;

}  // namespace engine::formrows
