#pragma once
// Normalises a field: blanks squeezed as squeezeBlanks does; a single word of digits is
// written right-justified with leading zeros over the first `length` bytes.
// Bytes after `length` are never changed.

namespace engine {

// length: three digits, 001 to 400. Returns 0.
int normaliseField(const char (&length)[3], char (&text)[400]);

}  // namespace engine
