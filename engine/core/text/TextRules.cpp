/*
 * Free helpers over byte views; each returns a new string or view and leaves its input alone, the
 * case changes mapping every byte through common's Windows-1252 functions.
 */
#include "engine/core/text/TextRules.h"

#include <algorithm>

#include "common/Cp1252.h"

namespace engine {

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool allChar(std::string_view s, char c) { return s.find_first_not_of(c) == std::string_view::npos; }

// Example: "00 05" gives "   05"; with `overBlanks` the blank is passed over and it gives "    5".
std::string blankLeadingZeros(std::string_view field, std::size_t most, bool overBlanks) {
  std::string out(field);
  for (std::size_t i = 0; i < out.size() && i < most; ++i) {
    if (out[i] == '0')
      out[i] = ' ';
    else if (!overBlanks || out[i] != ' ')
      break;
  }
  return out;
}

std::string blankLeadingZerosButLast(std::string_view field) {
  // `most` stops one short of the end, so "000" gives "  0"; an empty field is returned as it is.
  return blankLeadingZeros(field, field.empty() ? 0 : field.size() - 1);
}

// Example: "0012" at w 3 keeps "012" and gives " 12"; "000" gives all blanks.
std::string zeroSuppressed(std::string_view field, std::size_t w) {
  std::string out(w, ' ');
  if (field.size() >= w) {
    out.assign(field.substr(field.size() - w));
  } else {
    out.replace(w - field.size(), field.size(), field);
  }
  return blankLeadingZeros(out, std::string::npos, true);
}

std::string_view upToBlanks(std::string_view s, std::size_t n) {
  const auto pos = s.find(std::string(n, ' '));
  return pos == std::string_view::npos ? s : s.substr(0, pos);
}

std::string slashedDate(std::string_view d) {
  std::string out;
  // "311299" gives "31/12/99"; fewer than 4 bytes make a substr throw std::out_of_range.
  out.append(d.substr(0, 2)).append("/").append(d.substr(2, 2)).append("/").append(d.substr(4));
  return out;
}

std::string lowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(common::cp1252Lower(static_cast<unsigned char>(c)));
  return out;
}

std::string upperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(common::cp1252Upper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace engine
