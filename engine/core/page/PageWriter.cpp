/*
 * Implements the page writer's latch. After a failure every drawing call returns false at once.
 * The first failed call records its message in the job and sets the latch, so later calls neither
 * draw nor overwrite that message.
 */
#include "engine/core/page/PageWriter.h"

#include <algorithm>
#include <cstring>

#include "engine/core/page/PageOpening.h"
#include "engine/core/page/PdfSession.h"

namespace engine {

// Example: "  42" at x 100 with 13 per blank gives "42" at x 126; an all-blank field of three
// gives an empty text at x 139.
ShiftedField shiftLeadingBlanks(std::string_view field, std::int32_t x, int perBlank) {
  std::size_t blanks = field.find_first_not_of(' ');
  if (blanks == std::string_view::npos) blanks = field.size();
  return {field.substr(blanks), x + perBlank * static_cast<std::int32_t>(blanks), blanks};
}

bool PageWriter::fail(std::string_view message) {
  // Only the first message reaches the job; later failures just keep the latch set.
  if (!failed_) job_.fail(message);
  failed_ = true;
  return false;
}

bool PageWriter::adoptFailure() {
  failed_ = true;
  return false;
}

bool PageWriter::openPage(PageHeading& heading, char titleFlag, bool onlyNewFailure) {
  if (failed_) return false;
  // The status before the opening tells a new failure from one already in the job, which
  // onlyNewFailure lets pass.
  const bool wasOk = job_.ok();
  openFormPage(job_, heading, titleFlag);
  if (!job_.ok() && (wasOk || !onlyNewFailure)) return adoptFailure();
  return true;
}

bool PageWriter::font(const char* name, float size, const char* type) {
  if (failed_) return false;
  char nameField[20] = {};
  char typeField[20] = {};
  // Copying at most 19 bytes keeps the closing NUL; longer names are cut.
  std::strncpy(nameField, name, sizeof nameField - 1);
  std::strncpy(typeField, type, sizeof typeField - 1);
  return pdf().PdfCreateFont(nameField, size, typeField) == 1 || fail(failures_.font);
}

bool PageWriter::text(std::string_view field, std::int32_t x, std::int32_t y, std::size_t most) {
  if (failed_) return false;
  std::size_t n = std::min(field.size(), most);
  while (n > 0 && field[n - 1] == ' ') --n;
  return exact(n == 0 ? std::string_view(" ") : field.substr(0, n), x, y);
}

int PageWriter::send(std::string_view s, std::int32_t x, std::int32_t y) {
  char buffer[151];
  // Texts over 150 bytes are cut so the buffer keeps room for its NUL.
  const std::size_t n = std::min<std::size_t>(s.size(), 150);
  std::memcpy(buffer, s.data(), n);
  buffer[n] = '\0';
  return pdf().PdfInsertTxt(buffer, x, y);
}

bool PageWriter::exact(std::string_view s, std::int32_t x, std::int32_t y) {
  if (failed_) return false;
  return send(s, x, y) == 1 || fail(failures_.line);
}

bool PageWriter::number(std::string_view field, std::int32_t x, std::int32_t y, int perBlank,
                        std::size_t most) {
  const ShiftedField shifted = shiftLeadingBlanks(field, x, perBlank);
  return text(shifted.text, shifted.x, y, most);
}

bool PageWriter::box(const BoxSpec& b) {
  if (failed_) return false;
  return drawBox(b) == 1 || fail(failures_.line);
}

void PageWriter::boxUntested(const BoxSpec& b) {
  // The result is ignored, so a failure here is neither recorded nor latched.
  if (!failed_) drawBox(b);
}

bool PageWriter::line(std::int32_t value, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                      std::int32_t y2) {
  if (failed_) return false;
  return pdf().PdfLine(value, x1, y1, x2, y2) == 1 || fail(failures_.line);
}

void PageWriter::lineUntested(std::int32_t value, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                              std::int32_t y2) {
  if (!failed_) pdf().PdfLine(value, x1, y1, x2, y2);
}

}  // namespace engine
