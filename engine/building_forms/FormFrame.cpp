#include "engine/building_forms/FormFrame.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/core/NUU010.h"
#include "engine/core/NZSB334P.h"
#include "engine/core/NZSB339P.h"
#include "engine/core/PdfSession.h"

namespace engine::forms {

namespace {

constexpr std::size_t kTextSize = 150;

// A text item runs while its page byte is not above the page being drawn.
template <typename Item, typename Draw>
bool drawUpTo(std::span<const Item> table, std::size_t& next, char page, Draw draw) {
  for (; next < table.size() && table[next].page <= page; ++next)
    if (!draw(table[next])) return false;
  return true;
}

}  // namespace

FormFrame::FormFrame(PrintJobArea& job, PageHeading& heading, const FormLayout& layout)
    : job_(job), heading_(heading), layout_(layout) {}

bool FormFrame::openPage() {
  if (stopped_) return false;
  returnCode_ = NZSB334P(job_, heading_, '0');
  if (!job_.ok()) stopped_ = true;
  return !stopped_;
}

bool FormFrame::blankForm() const { return std::memcmp(heading_.mode, "SA", 2) == 0; }

bool FormFrame::fail(const char* message) {
  job_.fail(message);
  stopped_ = true;
  return false;
}

bool FormFrame::font(const char* name, const char* type) {
  if (stopped_) return false;
  // Name and type as fields of 20: the text, a NUL, then blanks.
  char nameField[20];
  char typeField[20];
  std::memset(nameField, ' ', sizeof nameField);
  std::memset(typeField, ' ', sizeof typeField);
  std::memcpy(nameField, name, std::strlen(name) + 1);
  std::memcpy(typeField, type, std::strlen(type) + 1);
  if (pdf().PdfCreateFont(nameField, 9.0f, typeField) != 1) return fail(kFontFailure);
  return true;
}

bool FormFrame::selectBold() { return font("Times-Bold", "Times-Bold"); }
bool FormFrame::selectRegular() { return font("Times-Roman", "TrueType"); }

bool FormFrame::insert(const char* text, std::int32_t x, std::int32_t y) {
  if (stopped_) return false;
  if (pdf().PdfInsertTxt(text, x, y) != 1) return fail(kLineFailure);
  return true;
}

bool FormFrame::box(const BoxSpec& request) {
  if (stopped_) return false;
  if (NZSB335P(request) != 1) return fail(kLineFailure);
  return true;
}

bool FormFrame::printPageLayout(char page) {
  if (!selectRegular()) return false;
  auto text = [&](const PageTextItem& t) { return insert(t.text, t.x, t.y); };
  if (!drawUpTo(layout_.regular, nextRegular_, page, text)) return false;
  if (!selectBold()) return false;
  if (!drawUpTo(layout_.bold, nextBold_, page, text)) return false;
  if (!drawUpTo(layout_.boxes, nextBox_, page, [&](const PageBoxItem& b) { return box(b.box); }))
    return false;
  return drawUpTo(layout_.checkBoxes, nextCheckBox_, page,
                  [&](const PageCheckBoxItem& c) { return drawCheckBox(c.x, c.y); });
}

bool FormFrame::putText(std::string_view text, std::int32_t x, std::int32_t y) {
  // The library reads at most 150 bytes; a text that fills them has no NUL.
  char buffer[kTextSize + 1];
  std::memset(buffer, ' ', sizeof buffer);
  std::memcpy(buffer, text.data(), std::min(text.size(), kTextSize));
  std::size_t n = kTextSize;
  while (n > 1 && buffer[n - 1] == ' ') --n;
  buffer[n] = '\0';
  return insert(buffer, x, y);
}

bool FormFrame::putNumber(std::string_view field, int width, std::int32_t x, std::int32_t y) {
  const std::size_t w = std::min<std::size_t>(static_cast<std::size_t>(std::max(width, 0)), kTextSize);
  std::string number(w, ' ');
  std::memcpy(number.data(), field.data(), std::min(field.size(), w));
  std::size_t skipped = 0;
  while (skipped < w && number[skipped] == ' ') ++skipped;
  std::string shifted = number.substr(skipped) + std::string(skipped, ' ');
  return putText(shifted, x + 13 * static_cast<std::int32_t>(skipped), y);
}

bool FormFrame::drawCheckBox(std::int32_t x, std::int32_t y) {
  if (!box(BoxSpec{0, x, y - 3, x + 30, y + 27})) return false;
  const std::int32_t x1 = x + 3, x2 = x + 33, y1 = y - 6, y2 = y + 24;
  if (stopped_) return false;
  if (pdf().PdfLine(1, x1, y1, x2, y1) != 1) return fail(kLineFailure);
  if (pdf().PdfLine(1, x2, y1, x2, y2) != 1) return fail(kLineFailure);
  return true;
}

bool FormFrame::tickCheckBox(std::int32_t x, std::int32_t y) { return insert("X", x + 2, y + 2); }

bool FormFrame::putPair(std::string_view number, std::string_view denominator, std::int32_t x,
                        std::int32_t y, bool asNumber) {
  if (stopped_) return false;
  char input[9];
  char output[10];
  std::memset(input, ' ', sizeof input);
  std::memcpy(input, number.data(), std::min<std::size_t>(number.size(), 5));
  std::memcpy(input + 5, denominator.data(), std::min<std::size_t>(denominator.size(), 4));
  returnCode_ = NUU010(input, output);
  const std::string_view pair(output, sizeof output);
  return asNumber ? putNumber(pair, 10, x, y) : putText(pair, x, y);
}

bool FormFrame::putWrapped(std::string_view text, int width, int maxLines, std::int32_t x,
                           std::int32_t y, std::int32_t step) {
  if (stopped_) return false;
  if (allChar(text, ' ')) return true;
  WrapRequest request;
  const int w = std::clamp(width, 1, 200);
  request.width[0] = static_cast<char>('0' + w / 100);
  request.width[1] = static_cast<char>('0' + w / 10 % 10);
  request.width[2] = static_cast<char>('0' + w % 10);
  auto source = std::make_unique<char[]>(kWrapTextSize);
  char(&area)[kWrapTextSize] = *reinterpret_cast<char(*)[kWrapTextSize]>(source.get());
  std::memset(area, ' ', kWrapTextSize);
  std::memcpy(area, text.data(), std::min<std::size_t>(text.size(), kWrapTextSize));
  auto lines = std::make_unique<WrappedLines>();
  std::memset(lines.get(), ' ', sizeof(WrappedLines));
  returnCode_ = NZSB339P(request, area, *lines);
  for (int i = 0; i < std::min(maxLines, 20); ++i) {
    const std::string_view line(lines->line[i], sizeof lines->line[i]);
    if (allChar(line, ' ')) break;
    if (!putText(line.substr(0, kTextSize), x, y)) return false;
    y -= step;
  }
  return true;
}

std::string_view recordField(const char* block, int k, std::size_t offset, std::size_t width) {
  return std::string_view(block + 350 * static_cast<std::size_t>(k - 1) + offset, width);
}

std::string blankLeadingZeros(std::string_view field) {
  std::string out(field);
  for (std::size_t i = 0; i + 1 < out.size() && out[i] == '0'; ++i) out[i] = ' ';
  return out;
}

bool allChar(std::string_view field, char c) {
  return std::all_of(field.begin(), field.end(), [c](char ch) { return ch == c; });
}

}  // namespace engine::forms
