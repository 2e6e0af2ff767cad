#pragma once
// Gives the words of the first `length` bytes an initial capital, the rest of
// each word lower case (Windows-1252 letters too). Only blanks separate words.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The text with its first `length` bytes capitalised, blank-padded to at least `length`.
std::string capitaliseWords(std::string_view text, std::size_t length);

}  // namespace engine
