/*
 * Writes the squeezed head over an all-blank buffer, so every byte not written, including those
 * past `length`, stays blank.
 */
#include "engine/core/text/BlankSqueeze.h"

#include <algorithm>

#include "engine/runtime/Field.h"

namespace engine {

std::string squeezeBlanks(std::string_view text, std::size_t length) {
  std::string result(std::max(text.size(), length), ' ');
  if (rt::isBlank(text)) return result.replace(0, text.size(), text);
  const std::string_view head = text.substr(0, std::min(length, text.size()));
  std::size_t i = std::min(head.find_first_not_of(' '), head.size());
  std::size_t out = 0;
  for (; i < head.size(); ++i) {
    // Example: "  A  B" at length 6 gives "A B   "; a head of blanks alone writes nothing.
    if (head[i] == ' ' && out > 0 && result[out - 1] == ' ') continue;
    result[out++] = head[i];
  }
  return result;
}

}  // namespace engine
