#include "engine/core/NumberOverDenominator.h"

#include <cstring>

#include "engine/core/NumberJustification.h"

namespace engine {

namespace {

void format(const char* src, int width, char (&out)[20]) {
  char in[20];
  std::memset(in, ' ', sizeof in);
  std::memcpy(in, src, width);
  const char len[2] = {'0', static_cast<char>('0' + width)};
  rightJustifyNumber(in, out, len);
}

// Copies the formatted part from its position `width` leftwards, stopping at
// its first blank; returns the output position left of the last byte copied.
int copyRightToLeft(const char (&part)[20], int width, char (&output)[10], int pos) {
  for (int i = width - 1; i >= 0 && pos >= 0 && part[i] != ' '; --i) output[pos--] = part[i];
  return pos;
}

}  // namespace

int numberOverDenominator(const char (&input)[9], char (&output)[10]) {
  std::memset(output, ' ', sizeof output);
  char number[20];
  format(input, 5, number);
  if (std::memcmp(input + 5, "0000", 4) == 0) {
    // The number stays where it was formatted: ending at the fifth byte.
    std::memcpy(output, number, sizeof output);
    return 0;
  }
  char denominator[20];
  format(input + 5, 4, denominator);
  int pos = copyRightToLeft(denominator, 4, output, 9);
  output[pos--] = '/';
  copyRightToLeft(number, 5, output, pos);
  return 0;
}

}  // namespace engine
