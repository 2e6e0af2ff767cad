/*
 * Implements the drawing operations and the page layout state of the previous documents' pages.
 * Static rows are placed through at(), which moves every base y by pageOffset minus rowOffset.
 * checkPageBreak opens a new document page once the row limit is no longer above the rows used,
 * then resets the offsets and the holders and units heading flags.
 */
#include "engine/previous_documents/PreviousPages.h"

#include <algorithm>
#include <cstring>

#include "engine/unified_form/FormText.h"

namespace engine::previous {

void PageDrawing::font(const char* name, float size) { writer_.font(name, size); }

void PageDrawing::text(std::string_view s, int x, int y) { writer_.text(s, x, y, 150); }

void PageDrawing::number(std::string_view s, int x, int y) {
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

PreviousPages::PreviousPages(PrintJobArea& job, PageHeading& heading, std::filesystem::path path)
    : PageDrawing(job), job(job), heading(heading), file(std::move(path)) {}

// Every row is tested: a refused row must not pass for a printed page.
void PreviousPages::statics(uf::PageTextTable table, int dy) {
  // Each row keeps its stored y plus dy, moved by at(); staticsAt instead puts every row at the
  // one base.
  for (const auto& r : table) stored(r.text, r.x, at(r.y + dy));
}

void PreviousPages::staticsAt(uf::PageTextTable table, int base) {
  for (const auto& r : table) stored(r.text, r.x, at(base));
}

void PreviousPages::startDocumentPage() { writer_.openPage(heading, '0'); }

void PreviousPages::checkPageBreak(int limit) {
  rowLimit = limit;
  // There is no break while the limit is above rowsUsed. For example, a limit of 41 with 40 rows
  // used returns at once, while 41 rows used breaks.
  if (rowLimit > rowsUsed) {
    newPage = false;
    return;
  }
  rowsUsed = 0;
  startDocumentPage();
  // After a break, pageOffset 340 and rowOffset 0 make at(2000) equal 2340.
  pageOffset = 340;
  newPage = true;
  holdersHeadingDone = false;
  unitsHeadingDone = false;
  rowOffset = 0;
}

bool PreviousPages::takePageBreak(int limit) {
  checkPageBreak(limit);
  // newPage is read and then cleared, so a later check starts from false.
  const bool broken = newPage;
  newPage = false;
  return broken;
}

void PreviousPages::readNext() {
  file.readNext();
  // lastKey changes only on a successful read; a failed read leaves the previous key for
  // ofDocument.
  if (file.ok()) lastKey = records::fieldOf(file.record(), records::frame::Key);
}

}  // namespace engine::previous
