#pragma once
// A rectangle drawn with four lines, in 0.1 mm from the page's bottom-left corner.

#include <cstdint>

namespace engine {

struct BoxSpec {
  std::int32_t lineValue;  // passed to PdfLine as its style
  std::int32_t x1;
  std::int32_t y1;
  std::int32_t x2;
  std::int32_t y2;
};
static_assert(sizeof(BoxSpec) == 20);

// 1 when all four lines were drawn, 0 otherwise.
int drawBox(const BoxSpec& box);

}  // namespace engine
