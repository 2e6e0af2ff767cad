#pragma once
// Removes the leading blanks of the first `length` bytes and squeezes runs of
// blanks to one; the whole 400-byte text is replaced by the result.
// Note the order of the parameters: text first.

namespace engine {

// length: three digits, 001 to 400. Returns 0.
int squeezeBlanks(char (&text)[400], const char (&length)[3]);

}  // namespace engine
