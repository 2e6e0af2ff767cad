#include "engine/unified_form/FormDrawing.h"

#include <cstring>

#include "engine/core/PdfSession.h"

namespace engine::uf {
namespace {
// A static row goes out as stored, trailing blanks included.
int sendStored(std::string_view s, int x, int y) {
  char field[150];
  const std::size_t n = s.size() < sizeof field ? s.size() : sizeof field - 1;
  std::memcpy(field, s.data(), n);
  field[n] = '\0';
  return pdf().PdfInsertTxt(field, x, y);
}
}  // namespace

void FormDrawing::check(int result, std::string_view message) {
  lastResult_ = result;
  if (result != 1) throw FormFailure{message};
}

void FormDrawing::selectFont(const char* name, float size) {
  check(engine::selectFont(name, size), kMsgFontFailed);
}

void FormDrawing::text(std::string_view s, int x, int y) {
  check(putText(s, x, y), kMsgLineFailed);
}

void FormDrawing::count(std::string_view s, int x, int y) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return;
  text(s.substr(first), x + kBlankShift * static_cast<int>(first), y);
}

void FormDrawing::table(PageTextTable rows, int dy) {
  int result = lastResult_;
  for (const auto& row : rows) result = sendStored(row.text, row.x, row.y + dy);
  check(result, kMsgLineFailed);
}

void FormDrawing::box(const BoxSpec& b) {
  last_ = b;
  check(NZSB335P(b), kMsgLineFailed);
}

void FormDrawing::verticalLine(int value, int x, int y1, int y2) {
  last_ = BoxSpec{value, x, y1, x, y2};
  pdf().PdfLine(value, x, y1, x, y2);
}

void FormDrawing::horizontalLine(int value, int x1, int x2, int y) {
  last_ = BoxSpec{value, x1, y, x2, y};
  pdf().PdfLine(value, x1, y, x2, y);
}

}  // namespace engine::uf
