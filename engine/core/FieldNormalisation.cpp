/*
 * Squeezes a copy of the first len bytes. A result that is one word of digits is written
 * right-justified with zeros over those bytes; any other result is copied back as it is.
 */
#include "engine/core/FieldNormalisation.h"

#include <cstring>

#include "engine/core/BlankSqueeze.h"
#include "engine/core/TextLength.h"

namespace engine {

int normaliseField(const char (&length)[3], char (&text)[400]) {
  const int len = helperLength(length, 400);
  if (len == 0) return 0;
  char work[400];
  std::memset(work, ' ', sizeof work);
  // The copy is blank past len, so the squeeze sees only the span and bytes past len in text stay
  // untouched.
  std::memcpy(work, text, len);
  bool allBlank = true;
  for (int i = 0; i < len; ++i) allBlank = allBlank && work[i] == ' ';
  if (allBlank) return 0;

  squeezeBlanks(work, length);
  int wordEnd = 0;
  while (wordEnd < len && work[wordEnd] != ' ') ++wordEnd;
  bool oneWord = true;
  for (int i = wordEnd; i < len; ++i) oneWord = oneWord && work[i] == ' ';
  bool digits = oneWord;
  for (int i = 0; digits && i < wordEnd; ++i) digits = work[i] >= '0' && work[i] <= '9';

  // With length 005, " 42  " squeezes to "42" and is written as "00042".
  if (digits) {
    std::memset(text, '0', len);
    std::memcpy(text + len - wordEnd, work, wordEnd);
  } else {
    std::memcpy(text, work, len);
  }
  return 0;
}

}  // namespace engine
