#include "engine/core/text/InitialCapitals.h"

#include "common/Cp1252.h"

namespace engine {

std::string capitaliseWords(std::string_view text, std::size_t length) {
  std::string out(text);
  if (out.size() < length) out.resize(length, ' ');
  if (length == 0) return out;
  out[0] = static_cast<char>(common::cp1252Upper(static_cast<unsigned char>(out[0])));
  // A leading blank does not start a word: only blanks from the second byte on do.
  bool wordStart = false;
  for (std::size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c == ' ') {
      wordStart = true;
    } else {
      out[i] = static_cast<char>(wordStart ? common::cp1252Upper(c) : common::cp1252Lower(c));
      wordStart = false;
    }
  }
  return out;
}

}  // namespace engine
