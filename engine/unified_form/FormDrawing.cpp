/*
 * Thin wrappers over the page writer that skip all-blank counts and record each box or line in
 * last_ before passing it on.
 */
#include "engine/unified_form/FormDrawing.h"

#include "engine/runtime/Field.h"

namespace engine::uf {

void FormDrawing::count(std::string_view s, int x, int y) {
  if (rt::isBlank(s)) return;
  writer_.number(s, x, y);
}

void FormDrawing::box(const BoxSpec& b) {
  last_ = b;
  writer_.box(b);
}

void FormDrawing::verticalLine(int value, int x, int y1, int y2) {
  // A vertical line is stored as a box with equal x at both ends.
  last_ = BoxSpec{value, x, y1, x, y2};
  writer_.lineUntested(value, x, y1, x, y2);
}

void FormDrawing::horizontalLine(int value, int x1, int x2, int y) {
  last_ = BoxSpec{value, x1, y, x2, y};
  writer_.lineUntested(value, x1, y, x2, y);
}

}  // namespace engine::uf
