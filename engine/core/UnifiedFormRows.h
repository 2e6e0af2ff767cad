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

}  // namespace engine::formrows
