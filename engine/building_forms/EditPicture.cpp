/*
 * Fills a print picture with stored digits. Each Z or 9 takes the next digit, and a digit beyond
 * the input counts as 0. Zeros stay blank until the first nonzero digit or the first 9, and every
 * position after that prints.
 */
#include "engine/building_forms/EditPicture.h"

#include "engine/core/text/TextRules.h"

namespace engine::forms {

// For digits "0012" and picture "Z.ZZ9", the result is blank, blank (the '.' comes before any
// significant digit), blank, '1', '2', which gives "   12".
std::string editPicture(std::string_view digits, std::string_view picture) {
  std::string out;
  out.reserve(picture.size());
  std::size_t next = 0;
  bool significant = false;
  for (const char p : picture) {
    if (p == 'Z' || p == '9') {
      const int d = next < digits.size() ? (static_cast<unsigned char>(digits[next]) & 0x0F) : 0;
      ++next;
      if (d != 0 || p == '9') significant = true;
      out += significant ? static_cast<char>('0' + d) : ' ';
    } else if (p == '.') {
      out += significant ? '.' : ' ';
    } else {
      out += p;
    }
  }
  return out;
}

std::string cadastralCode(std::string_view field) {
  if (!allDigits(field)) return std::string(field);
  return editPicture(field, std::string(field.size(), 'Z'));
}

}  // namespace engine::forms
