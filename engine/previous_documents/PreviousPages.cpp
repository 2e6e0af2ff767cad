#include "engine/previous_documents/PreviousPages.h"

#include <algorithm>
#include <cstring>

#include "engine/core/NZSB334P.h"
#include "engine/core/PdfSession.h"
#include "engine/unified_form/FormText.h"

namespace engine::previous {

void PageDrawing::font(const char* name, float size) {
  if (selectFont(name, size) != 1) throw PageFailure{kFontFailed};
}

void PageDrawing::text(std::string_view s, int x, int y) {
  if (putText(s, x, y, 150) != 1) throw PageFailure{kLineFailed};
}

void PageDrawing::number(std::string_view s, int x, int y) {
  char field[151];
  const std::size_t n = std::min<std::size_t>(s.size(), 150);
  std::size_t b = 0;
  while (b < n && s[b] == ' ') ++b;
  std::memset(field, ' ', n);
  std::memcpy(field, s.data() + b, n - b);
  field[n] = '\0';
  if (pdf().PdfInsertTxt(field, x + 13 * static_cast<int>(b), y) != 1) throw PageFailure{kLineFailed};
}

int PageDrawing::stored(std::string_view s, int x, int y) {
  char field[151];
  const std::size_t n = std::min<std::size_t>(s.size(), 150);
  std::memcpy(field, s.data(), n);
  field[n] = '\0';
  return pdf().PdfInsertTxt(field, x, y);
}

void PageDrawing::box(const BoxSpec& b) {
  line = b;
  if (NZSB335P(b) != 1) throw PageFailure{kLineFailed};
}

void PageDrawing::horizontal() { pdf().PdfLine(line.lineValue, line.x1, line.y1, line.x2, line.y1); }
void PageDrawing::vertical() { pdf().PdfLine(line.lineValue, line.x1, line.y1, line.x1, line.y2); }

void PageDrawing::horizontal(int value, int x1, int x2, int y) {
  line = BoxSpec{value, x1, y, x2, y};
  horizontal();
}

void PageDrawing::vertical(int value, int x, int y1, int y2) {
  line = BoxSpec{value, x, y1, x, y2};
  vertical();
}

PreviousPages::PreviousPages(PrintJobArea& job, PageHeading& heading, std::filesystem::path path)
    : job(job), heading(heading), file(std::move(path)) {}

// Every row is tested: a refused row must not pass for a printed page.
void PreviousPages::statics(uf::PageTextTable table, int dy) {
  for (const auto& r : table)
    if (stored(r.text, r.x, at(r.y + dy)) != 1) throw PageFailure{kLineFailed};
}

void PreviousPages::staticsAt(uf::PageTextTable table, int base) {
  for (const auto& r : table)
    if (stored(r.text, r.x, at(base)) != 1) throw PageFailure{kLineFailed};
}

void PreviousPages::startDocumentPage() { NZSB334P(job, heading, '0'); }

void PreviousPages::checkPageBreak(int limit) {
  rowLimit = limit;
  if (rowLimit > rowsUsed) {
    newPage = false;
    return;
  }
  rowsUsed = 0;
  // A failed page service is seen by the pass after the document.
  startDocumentPage();
  pageOffset = 340;
  newPage = true;
  holdersHeadingDone = false;
  unitsHeadingDone = false;
  rowOffset = 0;
}

bool PreviousPages::takePageBreak(int limit) {
  checkPageBreak(limit);
  const bool broken = newPage;
  newPage = false;
  return broken;
}

void PreviousPages::readNext() {
  file.readNext();
  if (file.ok()) lastKey = file.record().substr(0, 16);
}

}  // namespace engine::previous
