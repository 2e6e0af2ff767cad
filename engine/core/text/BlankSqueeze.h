#pragma once
// Removes the leading blanks of the first `length` bytes of a text and
// squeezes runs of blanks to one.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The squeezed bytes, blank-padded to the text's size (at least `length`): the
// bytes after `length` are dropped. An all-blank text is returned as it is.
std::string squeezeBlanks(std::string_view text, std::size_t length);

}  // namespace engine
