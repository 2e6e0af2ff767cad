#pragma once
// The one way the printed forms draw: the front blocks and the sections of the
// unified form and of the previous documents. Everything goes through a page
// writer bound to the job area: the first failure is reported there and every
// later call draws nothing. The two printers differ only in how a number field
// ends and in which static rows they test; their style says which.

#include <string_view>

#include "engine/core/Areas.h"
#include "engine/core/page/BoxDrawing.h"
#include "engine/core/page/PageWriter.h"
#include "engine/form_sections/PageTexts.h"

namespace engine::sections {

struct DrawingStyle {
  // A number keeps its width: the blanks dropped in front of it are sent
  // behind it, and an all-blank number goes out as blanks. Otherwise its
  // trailing blanks are cut and an all-blank number prints nothing.
  bool numbersKeepWidth = false;
  // Every static row's result is tested, not only the last one's.
  bool testEveryRow = false;
  // A block's title goes out as texts, trailing blanks cut, not as static rows.
  bool titlesAsTexts = false;
};
inline constexpr DrawingStyle kUnifiedFormStyle{false, false, true};
inline constexpr DrawingStyle kPreviousDocumentStyle{true, true, false};

class SectionDrawing {
 public:
  explicit SectionDrawing(PrintJobArea& job, DrawingStyle style) : writer_(job), style_(style) {}

  bool failed() const { return writer_.failed(); }
  // A data failure: reported unless a failure is reported already.
  void fail(std::string_view message) { writer_.fail(message); }

  void selectFont(const char* name, float size) { writer_.font(name, size); }
  void bold8() { selectFont("Times-Bold", 8.0f); }
  void bold9() { selectFont("Times-Bold", 9.0f); }
  void roman8() { selectFont("Times-Roman", 8.0f); }
  void roman9() { selectFont("Times-Roman", 9.0f); }

  // Cut after the last non-blank byte, leading blanks kept, at most 150 bytes;
  // an all-blank text goes out as one blank.
  void text(std::string_view s, int x, int y) { writer_.text(s, x, y, kMostText); }
  // A right-aligned value with its leading blanks dropped and x moved for each.
  void count(std::string_view s, int x, int y);
  // A text sent as it stands, trailing blanks included.
  void exact(std::string_view s, int x, int y) { writer_.exact(s, x, y); }
  // Static rows in table order at their x and stored y + dy.
  void table(PageTextTable rows, int dy);
  // Static rows on one line, whatever their stored y.
  void tableAt(PageTextTable rows, int y);
  // A block's title rows at their stored y + dy.
  void titles(PageTextTable rows, int dy);

  // Boxes and lines are kept as the last line drawn; line results are not tested.
  void box(const BoxSpec& b);
  void boxUntested(const BoxSpec& b);
  void verticalLine(int value, int x, int y1, int y2);
  void horizontalLine(int value, int x1, int x2, int y);
  void line(const BoxSpec& l);
  // The frame's full-width line at the foot of the last line drawn.
  void closingLine() { horizontalLine(1, 100, 2000, last_.y2); }
  // The last box or line drawn, whichever section drew it.
  const BoxSpec& lastLine() const { return last_; }

 protected:
  static constexpr std::size_t kMostText = 150;
  PageWriter writer_;

 private:
  DrawingStyle style_;
  BoxSpec last_{1, 0, 0, 0, 0};
};

}  // namespace engine::sections
