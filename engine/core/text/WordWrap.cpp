#include "engine/core/text/WordWrap.h"

#include <cstring>

namespace engine {

namespace {

bool isBreak(char c) { return c == ' ' || c == '-' || c == ','; }

}  // namespace

int wrapText(const WrapRequest& request, const char (&text)[kWrapTextSize], WrappedLines& out) {
  int width = 0;
  for (char c : request.width) {
    if (c < '0' || c > '9') return 1;
    width = width * 10 + (c - '0');
  }
  if (width < 1 || width > 200) return 1;

  int n = kWrapTextSize;
  while (n > 0 && text[n - 1] == ' ') --n;
  if (n == 0) return 0;

  std::memset(&out, ' ', sizeof out);
  // Zero-based: p is the first byte not yet placed, n one past the last non-blank.
  int p = 0;
  int line = 0;
  while (p < n) {
    if (line == 20) return 1;  // no room: the first 20 lines are kept
    if (n - p <= width) {
      std::memcpy(out.line[line], text + p, n - p);
      return 0;
    }
    int c = p + width;
    while (c >= p && !isBreak(text[c])) --c;
    if (c >= p) {
      std::memcpy(out.line[line++], text + p, c - p);
      p = c + 1;
    } else {
      std::memcpy(out.line[line++], text + p, width);
      p += width;
    }
  }
  return 0;
}

}  // namespace engine
