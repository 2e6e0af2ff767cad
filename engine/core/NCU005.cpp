#include "engine/core/NCU005.h"

#include <cstring>

#include "engine/core/TextLength.h"

namespace engine {

namespace {

// Windows-1252 letters: a-z, the accented range and the few letters at 0x8A-0x9F.
unsigned char toUpper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return c;
  }
}

unsigned char toLower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
  }
}

}  // namespace

int NCU005(const char (&length)[3], char (&text)[800]) {
  const int len = helperLength(length, 800);
  if (len == 0) return 0;
  char result[800];
  result[0] = static_cast<char>(toUpper(static_cast<unsigned char>(text[0])));
  // A leading blank does not start a word: only blanks from the second byte on do.
  bool wordStart = false;
  for (int i = 1; i < len; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ' ') {
      result[i] = ' ';
      wordStart = true;
    } else {
      result[i] = static_cast<char>(wordStart ? toUpper(c) : toLower(c));
      wordStart = false;
    }
  }
  std::memcpy(text, result, len);
  return 0;
}

}  // namespace engine
