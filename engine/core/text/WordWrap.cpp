#include "engine/core/text/WordWrap.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

bool isBreak(char c) { return c == ' ' || c == '-' || c == ','; }

// The lines of `text` (no trailing blanks, not empty) at `width` (1 to 200),
// at most 20; 1 when the text needed more.
int wrapLines(std::string_view text, int width, std::vector<std::string_view>& lines) {
  const int n = static_cast<int>(text.size());
  // Zero-based: p is the first byte not yet placed, n one past the last non-blank.
  int p = 0;
  while (p < n) {
    if (lines.size() == 20) return 1;  // no room: the first 20 lines are kept
    if (n - p <= width) {
      lines.push_back(text.substr(p));
      return 0;
    }
    int c = p + width;
    while (c >= p && !isBreak(text[c])) --c;
    if (c >= p) {
      lines.push_back(text.substr(p, c - p));
      p = c + 1;
    } else {
      lines.push_back(text.substr(p, width));
      p += width;
    }
  }
  return 0;
}

std::string_view withoutTrailingBlanks(std::string_view s) {
  const auto last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

}  // namespace

int wrapText(const WrapRequest& request, const char (&text)[kWrapTextSize], WrappedLines& out) {
  int width = 0;
  for (char c : request.width) {
    if (c < '0' || c > '9') return 1;
    width = width * 10 + (c - '0');
  }
  if (width < 1 || width > 200) return 1;

  const std::string_view all = withoutTrailingBlanks(std::string_view(text, kWrapTextSize));
  if (all.empty()) return 0;

  std::memset(&out, ' ', sizeof out);
  std::vector<std::string_view> lines;
  const int result = wrapLines(all, width, lines);
  for (std::size_t i = 0; i < lines.size(); ++i) std::memcpy(out.line[i], lines[i].data(), lines[i].size());
  return result;
}

WrappedText wrapText(std::string_view text, int width) {
  WrappedText wrapped;
  if (width < 1 || width > 200) {
    wrapped.result = 1;
    return wrapped;
  }
  std::vector<std::string_view> lines;
  wrapped.result = wrapLines(
      withoutTrailingBlanks(text.substr(0, std::min<std::size_t>(text.size(), kWrapTextSize))), width, lines);
  for (const std::string_view line : lines) {
    const std::string_view shown = withoutTrailingBlanks(line);
    if (shown.empty()) break;
    wrapped.lines.emplace_back(shown);
  }
  return wrapped;
}

}  // namespace engine
