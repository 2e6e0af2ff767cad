#pragma once
// A field of a fixed-width record layout, and the one accessor that reads it.
// Offsets count bytes from 0.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace common {

struct Field {
  std::string_view name;
  std::size_t offset;
  std::size_t width;
};

// The `width` bytes at `offset` in `record`; what lies past the end of a short
// record reads as blanks.
inline std::string fieldOf(std::string_view record, std::size_t offset, std::size_t width) {
  std::string out(width, ' ');
  if (offset < record.size()) {
    const std::size_t n = std::min(width, record.size() - offset);
    std::memcpy(out.data(), record.data() + offset, n);
  }
  return out;
}
inline std::string fieldOf(std::string_view record, const Field& f) {
  return fieldOf(record, f.offset, f.width);
}

}  // namespace common
