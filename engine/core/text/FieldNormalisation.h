#pragma once
// Normalises a field: blanks squeezed as squeezeBlanks does; a single word of digits is
// written right-justified with leading zeros over the first `length` bytes.
// Bytes after `length` are never changed.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The text normalised, blank-padded to at least `length` bytes.
std::string normaliseField(std::string_view text, std::size_t length);

}  // namespace engine
