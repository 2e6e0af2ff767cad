#pragma once
// One static text of a page layout: the text (Windows-1252 bytes) and where it
// starts, in 0.1 mm from the page's bottom-left corner. Layout tables are
// arrays of these, drawn by one routine.

#include <cstdint>
#include <string_view>

namespace engine {

struct PageTextItem {
  std::string_view text;
  std::int32_t x;
  std::int32_t y;
};

}  // namespace engine
