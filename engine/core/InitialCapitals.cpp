#include "engine/core/InitialCapitals.h"

#include <cstring>

#include "common/Cp1252.h"
#include "engine/core/TextLength.h"

namespace engine {

int capitaliseWords(const char (&length)[3], char (&text)[800]) {
  const int len = helperLength(length, 800);
  if (len == 0) return 0;
  char result[800];
  result[0] = static_cast<char>(common::cp1252Upper(static_cast<unsigned char>(text[0])));
  // A leading blank does not start a word: only blanks from the second byte on do.
  bool wordStart = false;
  for (int i = 1; i < len; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ' ') {
      result[i] = ' ';
      wordStart = true;
    } else {
      result[i] = static_cast<char>(wordStart ? common::cp1252Upper(c) : common::cp1252Lower(c));
      wordStart = false;
    }
  }
  std::memcpy(text, result, len);
  return 0;
}

}  // namespace engine
