#pragma once
// Windows-1252 <-> UTF-8, for the boundary between the single-byte files and
// Unicode (Qt widgets, SQLite text, XML).

#include <string>
#include <string_view>

namespace common {

std::string cp1252ToUtf8(std::string_view bytes);
// Characters with no Windows-1252 form become `replacement`; malformed UTF-8 too.
std::string utf8ToCp1252(std::string_view utf8, char replacement = '?');

// Case of one Windows-1252 byte: a-z, the accented letters and the four letters
// at 0x8A-0x9F change; any other byte stays as it is.
unsigned char cp1252Upper(unsigned char c);
unsigned char cp1252Lower(unsigned char c);

}  // namespace common
