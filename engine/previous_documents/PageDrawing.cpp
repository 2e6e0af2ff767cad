/*
 * Draws text, numbers, boxes and lines by passing each call to the page writer. Box and line calls
 * also store their coordinates in `line`, so the argument-free horizontal and vertical calls and
 * closingLine reuse the last request.
 */
#include "engine/previous_documents/PageDrawing.h"

#include <algorithm>
#include <string>

namespace engine::previous {

void PageDrawing::font(const char* name, float size) { writer_.font(name, size); }

void PageDrawing::text(std::string_view s, int x, int y) { writer_.text(s, x, y, 150); }

void PageDrawing::number(std::string_view s, int x, int y) {
  // The field is cut to 150 bytes before the shift. The shifted text plus its dropped blanks keeps
  // the cut length, so the writer gets the same byte count at the adjusted x.
  const ShiftedField shifted = shiftLeadingBlanks(s.substr(0, std::min<std::size_t>(s.size(), 150)), x);
  writer_.exact(std::string(shifted.text) + std::string(shifted.blanks, ' '), shifted.x, y);
}

void PageDrawing::stored(std::string_view s, int x, int y) { writer_.exact(s, x, y); }

void PageDrawing::box(const BoxSpec& b) {
  line = b;
  writer_.box(b);
}

void PageDrawing::boxUntested(const BoxSpec& b) {
  line = b;
  writer_.boxUntested(b);
}

void PageDrawing::horizontal() { writer_.lineUntested(line.lineValue, line.x1, line.y1, line.x2, line.y1); }
void PageDrawing::vertical() { writer_.lineUntested(line.lineValue, line.x1, line.y1, line.x1, line.y2); }

void PageDrawing::horizontal(int value, int x1, int x2, int y) {
  line = BoxSpec{value, x1, y, x2, y};
  horizontal();
}

void PageDrawing::vertical(int value, int x, int y1, int y2) {
  line = BoxSpec{value, x, y1, x, y2};
  vertical();
}

// The line runs at the y2 of the last box or line, with width value 1 from x 100 to 2000. For
// example, after box{1, 100, 2540, 2000, 2490} it is drawn at y 2490.
void PageDrawing::closingLine() {
  line.lineValue = 1;
  line.x1 = 100;
  line.x2 = 2000;
  line.y1 = line.y2;
  horizontal();
}

}  // namespace engine::previous
