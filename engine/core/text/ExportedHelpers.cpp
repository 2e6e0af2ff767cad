/*
 * Adapts the fixed-area entry points to the text helpers. Each length is parsed from its digits by
 * lengthOf, the helper runs on a view of the whole area, and put copies the area's size back from
 * the result. A length of zero, above its limit or not digits leaves the text areas as they were.
 */
#include "engine/core/text/ExportedHelpers.h"

#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/text/BlankSqueeze.h"
#include "engine/core/text/FieldNormalisation.h"
#include "engine/core/text/InitialCapitals.h"
#include "engine/core/text/NumberJustification.h"
#include "engine/core/text/NumberOverDenominator.h"

namespace engine::exported {

namespace {

// A length written as digits, compared as text against its limit: a value
// above the limit or anything that is not digits gives 0, and the call does nothing.
template <std::size_t N>
int lengthOf(const char (&length)[N], int limit) {
  // Example: "07" gives 7, while "21" against a limit of 20, "00" and "0A" all give 0.
  int v = 0;
  for (char c : length) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  return v > limit ? 0 : v;
}

template <std::size_t N>
void put(char (&area)[N], const std::string& text) {
  // Copies exactly N bytes, so `text` must hold at least the area's size; each helper called
  // through here returns that much.
  std::memcpy(area, text.data(), N);
}

template <std::size_t N>
std::string_view viewOf(const char (&area)[N]) {
  return std::string_view(area, N);
}

}  // namespace

int rightJustifyNumber(const char (&input)[20], char (&output)[20], const char (&length)[2]) {
  // Blanked first: unlike the other entry points, an invalid length still clears `output`, and
  // bytes past `len` stay blank.
  std::memset(output, ' ', sizeof output);
  const int len = lengthOf(length, 20);
  if (len > 0) std::memcpy(output, engine::rightJustifyNumber(viewOf(input), len).data(), len);
  return 0;
}

int numberOverDenominator(const char (&input)[9], char (&output)[10]) {
  put(output, engine::numberOverDenominator(viewOf(input)));
  return 0;
}

int normaliseField(const char (&length)[3], char (&text)[400]) {
  const int len = lengthOf(length, 400);
  if (len > 0) put(text, engine::normaliseField(viewOf(text), len));
  return 0;
}

int squeezeBlanks(char (&text)[400], const char (&length)[3]) {
  const int len = lengthOf(length, 400);
  if (len > 0) put(text, engine::squeezeBlanks(viewOf(text), len));
  return 0;
}

int capitaliseWords(const char (&length)[3], char (&text)[800]) {
  const int len = lengthOf(length, 800);
  if (len > 0) put(text, engine::capitaliseWords(viewOf(text), len));
  return 0;
}

}  // namespace engine::exported
