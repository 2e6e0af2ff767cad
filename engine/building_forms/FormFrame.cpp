/*
 * Implements the shared page frame. Every drawing call goes through the page writer, and once the
 * writer has failed, openPage, putPair and putWrapped return false before drawing. printPageLayout
 * walks the four layout tables with cursors that persist between pages, so the call for page '2'
 * resumes where page '1' stopped; each table must therefore be sorted by page. The free functions
 * cut a block into fixed-length records numbered from 1.
 */
#include "engine/building_forms/FormFrame.h"

#include <algorithm>
#include <cstring>

#include "engine/core/text/NumberOverDenominator.h"
#include "engine/core/text/TextRules.h"
#include "engine/core/text/WordWrap.h"

namespace engine::forms {

namespace {

// The longest text handed to the writer; putNumber also holds its width to this.
constexpr std::size_t kTextSize = 150;

// A text item runs while its page byte is not above the page being drawn.
template <typename Item, typename Draw>
bool drawUpTo(std::span<const Item> table, std::size_t& next, char page, Draw draw) {
  // The walk stops at the first item of a later page and leaves `next` there for the next call. A
  // false from `draw` ends the walk early.
  for (; next < table.size() && table[next].page <= page; ++next)
    if (!draw(table[next])) return false;
  return true;
}

}  // namespace

FormFrame::FormFrame(PrintJobArea& job, PageHeading& heading, const FormLayout& layout)
    : heading_(heading), layout_(layout), writer_(job) {}

bool FormFrame::openPage() {
  if (writer_.failed()) return false;
  // A new page starts with no core-module result; putPair and putWrapped set it again.
  returnCode_ = 0;
  return writer_.openPage(heading_, '0');
}

bool FormFrame::blankForm() const { return std::memcmp(heading_.mode, "SA", 2) == 0; }

bool FormFrame::fail(std::string_view message) { return writer_.fail(message); }

bool FormFrame::selectBold() { return writer_.font("Times-Bold", 9.0f, "Times-Bold"); }
bool FormFrame::selectRegular() { return writer_.font("Times-Roman", 9.0f); }

bool FormFrame::printPageLayout(char page) {
  if (!selectRegular()) return false;
  auto text = [&](const FormTextItem& t) { return writer_.exact(t.item.text, t.item.x, t.item.y); };
  if (!drawUpTo(layout_.regular, nextRegular_, page, text)) return false;
  if (!selectBold()) return false;
  if (!drawUpTo(layout_.bold, nextBold_, page, text)) return false;
  if (!drawUpTo(layout_.boxes, nextBox_, page, [&](const PageBoxItem& b) { return writer_.box(b.box); }))
    return false;
  return drawUpTo(layout_.checkBoxes, nextCheckBox_, page,
                  [&](const PageCheckBoxItem& c) { return drawCheckBox(c.x, c.y); });
}

bool FormFrame::putText(std::string_view text, std::int32_t x, std::int32_t y) {
  return writer_.text(text, x, y, kTextSize);
}

bool FormFrame::putNumber(std::string_view field, int width, std::int32_t x, std::int32_t y) {
  // A negative width gives 0 and a width over 150 gives 150. The field is copied into a blank
  // string of that width, so putNumber("42", 5, ...) sends "42   ".
  const std::size_t w = std::min<std::size_t>(static_cast<std::size_t>(std::max(width, 0)), kTextSize);
  std::string number(w, ' ');
  std::memcpy(number.data(), field.data(), std::min(field.size(), w));
  return writer_.number(number, x, y, kBlankShift, kTextSize);
}

bool FormFrame::drawCheckBox(std::int32_t x, std::int32_t y) {
  // The box spans (x, y-3) to (x+30, y+27). The shadow is its outline moved 3 right and 3 down: a
  // bottom edge at y-6 and a right edge at x+33.
  const std::int32_t x1 = x + 3, x2 = x + 33, y1 = y - 6, y2 = y + 24;
  return writer_.box(BoxSpec{0, x, y - 3, x + 30, y + 27}) && writer_.line(1, x1, y1, x2, y1) &&
         writer_.line(1, x2, y1, x2, y2);
}

bool FormFrame::tickCheckBox(std::int32_t x, std::int32_t y) { return writer_.exact("X", x + 2, y + 2); }

bool FormFrame::putPair(std::string_view number, std::string_view denominator, std::int32_t x, std::int32_t y,
                        bool asNumber) {
  if (writer_.failed()) return false;
  // Both parts are blank-padded to 5 and 4 bytes first, so numberOverDenominator always gets 9
  // bytes in fixed positions.
  const std::string pair = numberOverDenominator(rt::padded(number, 5) + rt::padded(denominator, 4));
  returnCode_ = 0;
  return asNumber ? putNumber(pair, 10, x, y) : putText(pair, x, y);
}

bool FormFrame::putWrapped(std::string_view text, int width, int maxLines, std::int32_t x, std::int32_t y,
                           std::int32_t step) {
  if (writer_.failed()) return false;
  if (rt::isBlank(text)) return true;
  // The wrap result becomes the return code even when maxLines lets fewer lines out.
  const WrappedText wrapped = wrapText(text, std::clamp(width, 1, 200));
  returnCode_ = wrapped.result;
  const std::size_t most = static_cast<std::size_t>(std::clamp(maxLines, 0, 20));
  for (std::size_t i = 0; i < std::min(most, wrapped.lines.size()); ++i) {
    if (!putText(wrapped.lines[i], x, y)) return false;
    y -= step;
  }
  return true;
}

std::string_view blockRecord(const char* block, int k) {
  // Record k starts (k - 1) record lengths into the block.
  return std::string_view(block + records::kLength * static_cast<std::size_t>(k - 1), records::kLength);
}

std::string_view recordField(const char* block, int k, const records::Field& f) {
  return records::viewOf(blockRecord(block, k), f);
}

std::string_view recordEntry(const char* block, int k, const records::SlotRun& run, std::size_t i) {
  // Entry i starts i - 1 widths after run.first, so entry 3 is at run.first + 2 * run.width.
  return blockRecord(block, k).substr(run.first + run.width * (i - 1), run.width);
}

}  // namespace engine::forms
