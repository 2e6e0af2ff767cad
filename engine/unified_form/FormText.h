#pragma once
// Text edits of the unified form: zero suppression, pieces cut at their first
// run of blanks, dates, case changes on Windows-1252 letters, and the engine's
// number-pair and capitalising helpers on plain strings.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::uf {

bool allDigits(std::string_view s);
bool allChar(std::string_view s, char c);

// Z(w): the last w bytes right-aligned, leading zeros as blanks; zero gives blanks.
std::string zeroSuppressed(std::string_view field, std::size_t w);

// The bytes before the first run of n blanks (all of s when there is none).
std::string_view upToBlanks(std::string_view s, std::size_t n);
inline std::string_view upToBlank(std::string_view s) { return upToBlanks(s, 1); }
inline std::string_view upToTwoBlanks(std::string_view s) { return upToBlanks(s, 2); }
inline std::string_view upToThreeBlanks(std::string_view s) { return upToBlanks(s, 3); }

// ddmmyyyy as dd/mm/yyyy, ddmmyy as dd/mm/yy: whatever the bytes.
std::string slashedDate(std::string_view digits);

std::string lowerCase(std::string_view s);
std::string upperCase(std::string_view s);

// The number-pair text (10 bytes) of a number (5) and denominator (4).
std::string parcelPair(std::string_view nine);
// Words with initial capitals over the first `length` bytes of `s`, padded to
// at least `length`.
std::string capitalised(std::string_view s, int length);

// Joins pieces into a field of fixed width; a piece is cut where the field is full.
class FixedLine {
 public:
  explicit FixedLine(std::size_t width) : width_(width) {}
  FixedLine& add(std::string_view piece);
  std::size_t used() const { return text_.size(); }
  bool full() const { return text_.size() >= width_; }
  // The line blank-padded to its width.
  std::string padded() const;
  const std::string& text() const { return text_; }

 private:
  std::size_t width_;
  std::string text_;
};

}  // namespace engine::uf
