#pragma once
// Right-justifies the first `length` bytes of a field, dropping blanks, and
// blanks its leading zeros.

namespace engine {

// length: two digits, 00 to 20. Returns 0.
int rightJustifyNumber(const char (&input)[20], char (&output)[20], const char (&length)[2]);

}  // namespace engine
