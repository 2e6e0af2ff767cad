#pragma once
// The header record of a document data file (its first line): the fields that
// both the batch PDF maker and the print engine read, as one (name, offset,
// width) layout read through one accessor. Offsets count bytes from 0.

#include <cstddef>
#include <string>
#include <string_view>

#include "common/RecordField.h"

namespace common {

namespace documentheader {
inline constexpr Field DocumentCode{"DocumentCode", 1, 3};
inline constexpr Field DeclarationType{"DeclarationType", 25, 3};  // "NC ", "AFF", ...
inline constexpr Field SuppressedUnits{"SuppressedUnits", 85, 3};
inline constexpr Field ModelCount{"ModelCount", 97, 3};
inline constexpr Field TitleFlag{"TitleFlag", 327, 1};        // '1': pages carry the title line
inline constexpr Field Municipality{"Municipality", 334, 5};  // register code
}  // namespace documentheader

// The header record from the first bytes of a document file: up to its line end
// (LF or CR LF).
std::string_view headerRecord(std::string_view firstBytes);

// The document's kind: 'A' for a new registration ("NC ", or "AFF" with no
// suppressed units), else 'V'.
char documentKind(std::string_view headerRecord);

}  // namespace common
