#pragma once
// Right-justifies the first `length` bytes of a field, dropping blanks, and
// blanks its leading zeros.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// `length` bytes; a field shorter than `length` counts as blank-padded.
std::string rightJustifyNumber(std::string_view field, std::size_t length);

}  // namespace engine
