#include "engine/core/text/NumberJustification.h"

#include <algorithm>

#include "engine/core/text/TextRules.h"

namespace engine {

std::string rightJustifyNumber(std::string_view field, std::size_t length) {
  std::string out(length, ' ');
  // Right to left, blanks dropped, so the last non-blank lands at `length`.
  std::size_t pos = length;
  for (std::size_t i = std::min(length, field.size()); i-- > 0;) {
    if (field[i] != ' ') out[--pos] = field[i];
  }
  return blankLeadingZeros(out, std::string::npos, true);
}

}  // namespace engine
