#include "engine/core/text/NumberOverDenominator.h"

#include "engine/core/text/NumberJustification.h"
#include "engine/runtime/Field.h"

namespace engine {

namespace {

// The trailing run of non-blanks of `part`, copied leftwards into `out` ending
// at `pos`; returns the position left of the last byte copied.
int copyRightToLeft(std::string_view part, std::string& out, int pos) {
  for (int i = static_cast<int>(part.size()) - 1; i >= 0 && pos >= 0 && part[i] != ' '; --i)
    out[pos--] = part[i];
  return pos;
}

}  // namespace

std::string numberOverDenominator(std::string_view nine) {
  const std::string in = rt::padded(nine, 9);
  const std::string number = rightJustifyNumber(std::string_view(in).substr(0, 5), 5);
  std::string out(10, ' ');
  if (in.compare(5, 4, "0000") == 0) {
    // The number stays where it was formatted: ending at the fifth byte.
    out.replace(0, 5, number);
    return out;
  }
  int pos = copyRightToLeft(rightJustifyNumber(std::string_view(in).substr(5), 4), out, 9);
  out[pos--] = '/';
  copyRightToLeft(number, out, pos);
  return out;
}

}  // namespace engine
