/*
 * Squeezes the first length bytes into a blank-filled copy, which then replaces all 400 bytes.
 */
#include "engine/core/BlankSqueeze.h"

#include <cstring>

#include "engine/core/TextLength.h"

namespace engine {

int squeezeBlanks(char (&text)[400], const char (&length)[3]) {
  const int len = helperLength(length, 400);
  if (len == 0) return 0;
  bool allBlank = true;
  // The all-blank test covers all 400 bytes, not only the first len.
  for (char c : text) allBlank = allBlank && c == ' ';
  if (allBlank) return 0;

  char result[400];
  std::memset(result, ' ', sizeof result);
  int i = 0;
  while (i < len && text[i] == ' ') ++i;
  int out = 0;
  for (; i < len; ++i) {
    // A blank is kept only right after a non-blank: "  ab   c" with length 008 gives "ab c".
    if (text[i] == ' ' && out > 0 && result[out - 1] == ' ') continue;
    result[out++] = text[i];
  }
  // Every byte past the squeezed text becomes blank, including bytes past len.
  std::memcpy(text, result, sizeof text);
  return 0;
}

}  // namespace engine
