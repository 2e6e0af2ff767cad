#pragma once
// The sub-unit list's page plan, shared by its printer and its page count so
// that the pages counted are the pages printed: how far down the page each
// step goes and where a page breaks.

#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/building_forms/AssignedSubUnitsLayout.h"
#include "engine/core/text/WordWrap.h"
#include "engine/runtime/Field.h"

namespace engine::sublist {

class ListPlan {
 public:
  std::int32_t y = 0;     // the line position
  bool continued = false;  // the last description goes on on the next page

  void pageTop() { y = kPageTop; }
  // A new page: its column headings take the first line.
  void pageOpened() {
    pageTop();
    line();
  }
  bool pageFull() const { return y <= kPageFull; }
  // A line of another group: too low for its headings, it starts a page;
  // below the page's first headings, it gets a heading block of its own.
  bool groupNeedsPage() const { return y < kNewGroupMinimum; }
  bool groupNeedsHeadings() const { return y < kFirstLineUnderTop; }
  void groupHeadings(std::int32_t headingsY) { y = headingsY - kInnerBlock; }
  // The first line under the page's headings.
  void lineStart() {
    if (y == 2400) y = kFirstLineUnderTop;
  }
  void line() { y -= kLineHeight; }
  // Below the last line, before the technician's block.
  void listEnd() { y -= kEndMargin; }
  bool technicianNeedsPage() const { return y - kTechnicianRoom < kPageFull; }

  // A line's description from wrapped line `resume` (from 1) on while the page
  // has room, draw(text, y) for each; a line that places no text still takes
  // a line. When the page ends first, `continued` is set and `resume` is the
  // wrapped line to go on from; otherwise `resume` is 1. False when a draw
  // failed.
  template <typename Draw>
  bool description(const WrappedLines& lines, int& resume, Draw draw) {
    bool placed = false;
    bool full = false;
    int n = resume;
    for (; n <= 20; ++n) {
      const std::string_view text(lines.line[n - 1], 200);
      if (rt::isBlank(text)) break;
      if (pageFull()) {
        full = true;
        break;
      }
      if (!draw(text, y)) return false;
      line();
      placed = true;
    }
    if (!placed) line();
    continued = full;
    resume = full ? n : 1;
    return true;
  }
};

// The description wrapped at its width into `lines`, `result` the wrap's; a
// blank description gives blank lines and leaves `result` as it was.
inline void wrapDescription(std::string_view description, WrappedLines& lines, int& result) {
  std::memset(&lines, ' ', sizeof lines);
  if (rt::isBlank(description)) return;
  const WrapRequest request{{'0', '2', '8'}};
  static_assert(kDescriptionWidth == 28);
  char text[kWrapTextSize];
  std::memset(text, ' ', sizeof text);
  std::memcpy(text, description.data(), description.size());
  result = wrapText(request, text, lines);
}

}  // namespace engine::sublist
