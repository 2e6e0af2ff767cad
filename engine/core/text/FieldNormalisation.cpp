/*
 * Squeezes the first `length` bytes and, when they hold one word of digits, rewrites them
 * zero-filled; the rest of the text is copied unchanged.
 */
#include "engine/core/text/FieldNormalisation.h"

#include <algorithm>

#include "engine/core/text/BlankSqueeze.h"
#include "engine/core/text/TextRules.h"
#include "engine/runtime/Field.h"

namespace engine {

std::string normaliseField(std::string_view text, std::size_t length) {
  std::string out(text);
  if (out.size() < length) out.resize(length, ' ');
  const std::string_view head = std::string_view(out).substr(0, length);
  if (rt::isBlank(head)) return out;

  const std::string work = squeezeBlanks(head, length);
  const std::size_t wordEnd = std::min(work.find(' '), work.size());
  if (rt::isBlank(std::string_view(work).substr(wordEnd)) && allDigits(work.substr(0, wordEnd))) {
    // Example: "  42  " at length 6 squeezes to "42    " and becomes "000042"; `work` is exactly
    // `length` bytes, so the zeros fill it.
    out.replace(0, length, std::string(length - wordEnd, '0') + work.substr(0, wordEnd));
  } else {
    out.replace(0, length, work);
  }
  return out;
}

}  // namespace engine
