#pragma once
// Word wrap of a text of 4000 bytes into 20 lines of 200 at a given width.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct WrapRequest {
  char width[3];  // three digits, 001 to 200
};

struct WrappedLines {
  char line[20][200];
};
static_assert(sizeof(WrappedLines) == 4000);

constexpr int kWrapTextSize = 4000;

// An all-blank text leaves `out` exactly as it was. Returns 0; 1 when the width
// is not 001-200 (nothing is changed) or the text needed more than 20 lines
// (the first 20 are kept).
int wrapText(const WrapRequest& request, const char (&text)[kWrapTextSize], WrappedLines& out);

// The same wrap over a string (its first 4000 bytes) at `width`: the lines up
// to the first blank one, each without its trailing blanks, which is all the
// printers print of them; `result` as above.
struct WrappedText {
  std::vector<std::string> lines;
  int result = 0;
};
WrappedText wrapText(std::string_view text, int width);

}  // namespace engine
