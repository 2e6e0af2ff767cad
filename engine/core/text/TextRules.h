#pragma once
// The engine's rules on field texts, shared by every printer: digit and
// one-character tests, leading zeros as blanks, pieces cut at their first run
// of blanks, dates, and case changes on Windows-1252 letters.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Non-empty and digits only.
bool allDigits(std::string_view s);
// Every byte is `c` (true for an empty text).
bool allChar(std::string_view s, char c);

// Leading zeros become blanks over the first `most` bytes, stopping at the
// first other byte; with `overBlanks`, blanks among them do not stop it.
std::string blankLeadingZeros(std::string_view field, std::size_t most = std::string_view::npos,
                              bool overBlanks = false);
// The same, never touching the last byte: a field of zeros shows one "0".
std::string blankLeadingZerosButLast(std::string_view field);

// The last w bytes right-aligned, leading zeros (among blanks too) as blanks;
// zero gives blanks.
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

}  // namespace engine
