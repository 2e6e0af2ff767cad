#pragma once
// Fixed-width text fields as the engine passes them: the bytes up to the first NUL,
// never past the field width (a full field has no NUL).

#include <cstddef>
#include <string>

namespace pdfutil {

constexpr std::size_t kTextWidth = 150;
constexpr std::size_t kFontNameWidth = 20;
constexpr std::size_t kFontTypeWidth = 20;
constexpr std::size_t kImageNameWidth = 200;
constexpr std::size_t kPathWidth = 256;

inline std::string fieldBytes(const char* field, std::size_t width) {
  if (!field) return {};
  std::size_t n = 0;  // byte by byte: a short literal must not be read past its NUL
  while (n < width && field[n] != '\0') ++n;
  return std::string(field, n);
}

// Names, types and paths: blank-filled fields, so trailing blanks are dropped.
inline std::string fieldName(const char* field, std::size_t width) {
  std::string s = fieldBytes(field, width);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace pdfutil
