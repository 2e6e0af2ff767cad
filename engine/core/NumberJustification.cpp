/*
 * Packs the first len bytes of a field to the right, blanks dropped, so they end at byte len, then
 * blanks the leading zeros; non-digit length characters, an all-blank input or len above 20 leave
 * an all-blank output.
 */
#include "engine/core/NumberJustification.h"

#include <cstring>

namespace engine {

int rightJustifyNumber(const char (&input)[20], char (&output)[20], const char (&length)[2]) {
  std::memset(output, ' ', sizeof output);
  if (length[0] < '0' || length[0] > '9' || length[1] < '0' || length[1] > '9') return 0;
  const int len = (length[0] - '0') * 10 + (length[1] - '0');
  bool allBlank = true;
  for (char c : input) allBlank = allBlank && c == ' ';
  if (allBlank || len > 20) return 0;

  // Right to left, blanks dropped, so the last non-blank lands at `len`.
  int out = len - 1;
  for (int i = len - 1; i >= 0; --i) {
    if (input[i] != ' ') output[out--] = input[i];
  }
  // Example: "0 12" with length "04" packs to " 012" and comes out as "  12".
  for (int i = 0; i < 20; ++i) {
    if (output[i] == ' ') continue;
    if (output[i] != '0') break;
    output[i] = ' ';
  }
  return 0;
}

}  // namespace engine
