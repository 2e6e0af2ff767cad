#pragma once
// Windows-1252 <-> UTF-8, for the boundary between the single-byte files and
// Unicode (Qt widgets, SQLite text, XML).

#include <string>
#include <string_view>

namespace common {

std::string cp1252ToUtf8(std::string_view bytes);
// Characters with no Windows-1252 form become `replacement`; malformed UTF-8 too.
std::string utf8ToCp1252(std::string_view utf8, char replacement = '?');

}  // namespace common
