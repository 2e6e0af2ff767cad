#pragma once
// The sub-unit list's page plan, shared by its printer and its page count so
// that the pages counted are the pages printed: how far down the page each
// step goes and where a page breaks.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/building_forms/AssignedSubUnitsLayout.h"
#include "engine/core/text/WordWrap.h"
#include "engine/runtime/Field.h"

namespace engine::sublist {

class ListPlan {
 public:
  std::int32_t y = 0;      // the line position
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
  bool description(const std::vector<std::string>& lines, int& resume, Draw draw) {
    bool placed = false;
    bool full = false;
    int n = resume;
    for (; n <= static_cast<int>(lines.size()); ++n) {
      if (pageFull()) {
        full = true;
        break;
      }
      if (!draw(std::string_view(lines[static_cast<std::size_t>(n - 1)]), y)) return false;
      line();
      placed = true;
    }
    if (!placed) line();
    continued = full;
    resume = full ? n : 1;
    return true;
  }
};

// The description's lines wrapped at its width, `result` the wrap's; a blank
// description has none and leaves `result` as it was.
inline std::vector<std::string> wrapDescription(std::string_view description, int& result) {
  if (rt::isBlank(description)) return {};
  WrappedText wrapped = wrapText(description, kDescriptionWidth);
  result = wrapped.result;
  return std::move(wrapped.lines);
}

}  // namespace engine::sublist
