/*
 * Small string edits for the form. They cover digit and repeated-byte tests, zero suppression and
 * cuts at runs of blanks. They also slash dates and change case through the Windows-1252 tables.
 * Two wrappers copy a string into a blank-filled fixed buffer for numberOverDenominator or
 * capitaliseWords. FixedLine appends pieces until its width is full and never grows past it.
 */
#include "engine/unified_form/FormText.h"

#include <algorithm>
#include <cstring>

#include "common/Cp1252.h"
#include "engine/core/InitialCapitals.h"
#include "engine/core/NumberOverDenominator.h"

namespace engine::uf {

// An empty string is not all digits.
bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An empty string counts as all c.
bool allChar(std::string_view s, char c) {
  return std::all_of(s.begin(), s.end(), [c](char x) { return x == c; });
}

// A longer field keeps only its last w bytes, so "12345" with w = 3 gives "345". A shorter one is
// right-aligned, so "7" with w = 3 gives "  7". Leading zeros and blanks are blanked up to the
// first other byte: "007" gives "  7", and "000" gives three blanks.
std::string zeroSuppressed(std::string_view field, std::size_t w) {
  std::string out(w, ' ');
  if (field.size() >= w) {
    out.assign(field.substr(field.size() - w));
  } else {
    out.replace(w - field.size(), field.size(), field);
  }
  for (char& c : out) {
    if (c == '0') c = ' ';
    else if (c != ' ') break;
  }
  return out;
}

std::string_view upToBlanks(std::string_view s, std::size_t n) {
  // With "AB CD  EF" and n = 2 the result is "AB CD". With n = 0 the empty pattern is found at 0
  // and the result is empty.
  const auto pos = s.find(std::string(n, ' '));
  return pos == std::string_view::npos ? s : s.substr(0, pos);
}

std::string slashedDate(std::string_view d) {
  std::string out;
  // Bytes are not checked: 8 bytes give dd/mm/yyyy, and 6 bytes give dd/mm/yy.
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

std::string parcelPair(std::string_view nine) {
  char in[9];
  std::memset(in, ' ', sizeof in);
  // Input is blank-padded or cut to exactly 9 bytes; the full 10-byte output buffer is returned.
  std::memcpy(in, nine.data(), std::min<std::size_t>(nine.size(), sizeof in));
  char out[10];
  numberOverDenominator(in, out);
  return std::string(out, sizeof out);
}

std::string capitalised(std::string_view s, int length) {
  char text[800];
  std::memset(text, ' ', sizeof text);
  std::memcpy(text, s.data(), std::min<std::size_t>(s.size(), sizeof text));
  // The length is passed as three ASCII digits, so 45 becomes "045".
  const char len[3] = {static_cast<char>('0' + length / 100), static_cast<char>('0' + length / 10 % 10),
                       static_cast<char>('0' + length % 10)};
  capitaliseWords(len, text);
  // The result is as long as the longer of s and length, capped at the 800-byte buffer. A 10-byte
  // s with length 30 returns 30 bytes, with the tail blank.
  const std::size_t n = std::max<std::size_t>(s.size(), static_cast<std::size_t>(length));
  return std::string(text, std::min<std::size_t>(n, sizeof text));
}

FixedLine& FixedLine::add(std::string_view piece) {
  // room is 0 once the line is full. With width 5, "abc" then "defg" gives "abcde".
  const std::size_t room = width_ > text_.size() ? width_ - text_.size() : 0;
  text_.append(piece.substr(0, std::min(room, piece.size())));
  return *this;
}

std::string FixedLine::padded() const {
  std::string out = text_;
  // text_ never exceeds width_, so this only pads with blanks.
  out.resize(width_, ' ');
  return out;
}

}  // namespace engine::uf
