#pragma once
// Drawing operations shared by the unified form's front block and its sections,
// through the module's page writer: the first failure is reported in the job
// area and every later call draws nothing.

#include <cstdint>
#include <string_view>

#include "engine/core/BoxDrawing.h"
#include "engine/core/PageWriter.h"
#include "engine/form_sections/PageTexts.h"

namespace engine::uf {

// The form sections' tables and record names, as this printer's own.
using namespace sections;

class FormDrawing {
 public:
  explicit FormDrawing(PrintJobArea& job) : writer_(job) {}

  void selectFont(const char* name, float size) { writer_.font(name, size); }
  void bold9() { selectFont("Times-Bold", 9.0f); }
  void bold8() { selectFont("Times-Bold", 8.0f); }
  void roman8() { selectFont("Times-Roman", 8.0f); }
  void roman9() { selectFont("Times-Roman", 9.0f); }

  // Cut after the last non-blank byte, leading blanks kept.
  void text(std::string_view s, int x, int y) { writer_.text(s, x, y); }
  // A right-aligned value through PageWriter::number; an all-blank value
  // prints nothing.
  void count(std::string_view s, int x, int y);
  // Static rows in table order at their x and stored y + dy; only the last
  // call's result is tested.
  void table(PageTextTable rows, int dy) { writer_.table(rows, dy); }
  void box(const BoxSpec& b);
  // Line results are not tested. Both keep the line in lastLine().
  void verticalLine(int value, int x, int y1, int y2);
  void horizontalLine(int value, int x1, int x2, int y);

  // The last box or line drawn, whichever section drew it.
  const BoxSpec& lastLine() const { return last_; }

  bool failed() const { return writer_.failed(); }
  // A data failure: reported unless a failure is reported already.
  void fail(std::string_view message) { writer_.fail(message); }

 protected:
  PageWriter writer_;

 private:
  BoxSpec last_{0, 0, 0, 0, 0};
};

}  // namespace engine::uf
