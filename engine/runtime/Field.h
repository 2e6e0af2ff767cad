#pragma once
// Fixed-width text fields: the single-byte, blank-padded fields of records and
// parameter areas.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "common/RecordField.h"

namespace rt {

// Moves `src` into a fixed field: left-justified, blank-padded, cut at the width.
inline void moveField(char* dst, std::size_t width, std::string_view src) {
  const std::size_t n = std::min(src.size(), width);
  if (n) std::memmove(dst, src.data(), n);
  if (width > n) std::memset(dst + n, ' ', width - n);
}

inline void moveField(std::span<char> dst, std::string_view src) { moveField(dst.data(), dst.size(), src); }

template <std::size_t N>
inline void moveField(char (&dst)[N], std::string_view src) {
  moveField(dst, N, src);
}

// `src` moved into a new field of `width` characters.
inline std::string padded(std::string_view src, std::size_t width) {
  std::string out(width, ' ');
  moveField(out.data(), width, src);
  return out;
}

inline bool isBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// `s` without its trailing blanks.
inline std::string_view trimRight(std::string_view s) {
  const auto last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

// A field of a record layout, read through the shared accessor.
using common::Field;
using common::fieldOf;

// Moves `value` into field `f` of `record`, growing a short record with blanks.
inline void setField(std::string& record, const Field& f, std::string_view value) {
  if (record.size() < f.offset + f.width) record.resize(f.offset + f.width, ' ');
  moveField(record.data() + f.offset, f.width, value);
}

// A fixed field of N characters held by value (starts blank).
template <std::size_t N>
struct Fixed {
  char bytes[N];

  Fixed() { std::memset(bytes, ' ', N); }
  Fixed(std::string_view s) { moveField(bytes, N, s); }  // NOLINT: a move, like the language's
  Fixed& operator=(std::string_view s) {
    moveField(bytes, N, s);
    return *this;
  }
  static constexpr std::size_t size() { return N; }
  std::string_view view() const { return std::string_view(bytes, N); }
  std::string str() const { return std::string(bytes, N); }
  bool blank() const { return isBlank(view()); }
  char operator[](std::size_t i) const { return bytes[i]; }
  char& operator[](std::size_t i) { return bytes[i]; }
  bool operator==(const Fixed& o) const { return view() == o.view(); }
  // Compared as the language compares a field with a literal: the shorter side
  // is taken as padded with blanks.
  bool operator==(std::string_view s) const {
    if (s.size() > N) return view() == s.substr(0, N) && isBlank(s.substr(N));
    return view().substr(0, s.size()) == s && isBlank(view().substr(s.size()));
  }
};

}  // namespace rt
