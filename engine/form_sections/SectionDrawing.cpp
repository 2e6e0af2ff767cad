/*
 * Carries out the style-dependent drawing: numbers keep or lose their width, static rows go out
 * together or one by one, and titles go out as texts or as rows. Boxes and lines are stored in
 * last_ before they are drawn, so closingLine draws under whatever was drawn last.
 */
#include "engine/form_sections/SectionDrawing.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/runtime/Field.h"

namespace engine::sections {

void SectionDrawing::count(std::string_view s, int x, int y) {
  if (!style_.numbersKeepWidth) {
    if (!rt::isBlank(s)) writer_.number(s, x, y, kBlankShift, kMostText);
    return;
  }
  // The number is cut to 150 bytes first. The blanks that shiftLeadingBlanks drops from the front
  // are added behind it, so "  12" still sends four bytes.
  const ShiftedField shifted = shiftLeadingBlanks(s.substr(0, std::min(s.size(), kMostText)), x);
  writer_.exact(std::string(shifted.text) + std::string(shifted.blanks, ' '), shifted.x, y);
}

void SectionDrawing::table(PageTextTable rows, int dy) {
  if (!style_.testEveryRow) {
    writer_.table(rows, dy);
    return;
  }
  // One exact call per row, so each row's result is tested.
  for (const auto& row : rows) writer_.exact(row.text, row.x, row.y + dy);
}

void SectionDrawing::titles(PageTextTable rows, int dy) {
  if (!style_.titlesAsTexts) return table(rows, dy);
  for (const auto& row : rows) text(row.text, row.x, row.y + dy);
}

void SectionDrawing::tableAt(PageTextTable rows, int y) {
  std::vector<PageTextItem> moved(rows.begin(), rows.end());
  for (auto& row : moved) row.y = y;
  table(moved, 0);
}

void SectionDrawing::box(const BoxSpec& b) {
  last_ = b;
  writer_.box(b);
}

void SectionDrawing::boxUntested(const BoxSpec& b) {
  last_ = b;
  writer_.boxUntested(b);
}

void SectionDrawing::verticalLine(int value, int x, int y1, int y2) { line(BoxSpec{value, x, y1, x, y2}); }

void SectionDrawing::horizontalLine(int value, int x1, int x2, int y) { line(BoxSpec{value, x1, y, x2, y}); }

void SectionDrawing::line(const BoxSpec& l) {
  last_ = l;
  writer_.lineUntested(l.lineValue, l.x1, l.y1, l.x2, l.y2);
}

}  // namespace engine::sections
