#pragma once
// Gives the words of the first `length` bytes an initial capital, the rest of
// each word lower case (Windows-1252 letters too). Only blanks separate words.

namespace engine {

// length: three digits, 001 to 800. Returns 0.
int capitaliseWords(const char (&length)[3], char (&text)[800]);

}  // namespace engine
