#pragma once
// The drawing operations of the previous documents' pages and of their framed
// block. Everything is drawn through the pass's page writer: the first failure
// is reported in the job area and every later call draws nothing.

#include <string_view>

#include "engine/core/Areas.h"
#include "engine/core/BoxDrawing.h"
#include "engine/core/PageWriter.h"

namespace engine::previous {

// Every text goes out as Windows-1252 bytes.
class PageDrawing {
 public:
  explicit PageDrawing(PrintJobArea& job) : writer_(job) {}

  bool failed() const { return writer_.failed(); }
  // A data failure: reported unless a failure is reported already.
  void fail(std::string_view message) { writer_.fail(message); }

  void font(const char* name, float size);
  void bold8() { font("Times-Bold", 8.0f); }
  void bold9() { font("Times-Bold", 9.0f); }
  void roman8() { font("Times-Roman", 8.0f); }
  void roman9() { font("Times-Roman", 9.0f); }
  // Up to the last non-blank byte (leading blanks kept), at most 150 bytes;
  // an all-blank text goes out as one blank.
  void text(std::string_view s, int x, int y);
  // A right-aligned number through shiftLeadingBlanks; all field.size()
  // bytes are sent, the dropped blanks at the end.
  void number(std::string_view field, int x, int y);
  // One static row as stored (trailing blanks included).
  void stored(std::string_view s, int x, int y);
  void box(const BoxSpec& b);
  // A box whose result is not tested.
  void boxUntested(const BoxSpec& b);

  // The line request: the last line or box set up, which later lines reuse.
  BoxSpec line{1, 0, 0, 0, 0};
  void horizontal();  // (x1, y1) to (x2, y1)
  void vertical();    // (x1, y1) to (x1, y2)
  void horizontal(int value, int x1, int x2, int y);
  void vertical(int value, int x, int y1, int y2);
  // The frame's full-width line at the foot of the last line drawn.
  void closingLine();

 protected:
  PageWriter writer_;
};

}  // namespace engine::previous
