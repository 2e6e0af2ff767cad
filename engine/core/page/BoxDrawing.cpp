/*
 * Draws a rectangle as four PdfLine calls, going round from (x1,y1) through (x1,y2), (x2,y2) and
 * (x2,y1).
 */
#include "engine/core/page/BoxDrawing.h"

#include "engine/core/page/PdfSession.h"

namespace engine {

int drawBox(const BoxSpec& box) {
  auto& api = pdf();
  const int a = api.PdfLine(box.lineValue, box.x1, box.y1, box.x1, box.y2);
  const int b = api.PdfLine(box.lineValue, box.x1, box.y2, box.x2, box.y2);
  const int c = api.PdfLine(box.lineValue, box.x2, box.y2, box.x2, box.y1);
  const int d = api.PdfLine(box.lineValue, box.x2, box.y1, box.x1, box.y1);
  // All four lines are tried even when one fails; only four results of 1 give 1.
  return a == 1 && b == 1 && c == 1 && d == 1 ? 1 : 0;
}

}  // namespace engine
