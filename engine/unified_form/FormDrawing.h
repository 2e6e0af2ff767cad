#pragma once
// Drawing operations shared by the unified form's front block and its sections.
// A failed text, box or font call throws FormFailure with the message the
// module leaves in the job area; the module's entry catches it.

#include <cstdint>
#include <string_view>

#include "engine/core/NZSB335P.h"
#include "engine/unified_form/PageTexts.h"

namespace engine::uf {

struct FormFailure {
  std::string_view message;
};

inline constexpr int kBlankShift = 13;  // x moved per dropped leading blank

class FormDrawing {
 public:
  void selectFont(const char* name, float size);
  void bold9() { selectFont("Times-Bold", 9.0f); }
  void bold8() { selectFont("Times-Bold", 8.0f); }
  void roman8() { selectFont("Times-Roman", 8.0f); }
  void roman9() { selectFont("Times-Roman", 9.0f); }

  // Cut after the last non-blank byte, leading blanks kept.
  void text(std::string_view s, int x, int y);
  // A right-aligned value: leading blanks dropped, x moved 13 for each;
  // an all-blank value prints nothing.
  void count(std::string_view s, int x, int y);
  // Static rows in table order at their x and stored y + dy; only the last
  // call's result is tested (an empty table tests the previous call's).
  void table(PageTextTable rows, int dy);
  void box(const BoxSpec& b);
  // Line results are not tested. Both keep the line in lastLine().
  void verticalLine(int value, int x, int y1, int y2);
  void horizontalLine(int value, int x1, int x2, int y);

  // The last box or line drawn, whichever section drew it.
  const BoxSpec& lastLine() const { return last_; }

 private:
  void check(int result, std::string_view message);
  int lastResult_ = 1;
  BoxSpec last_{0, 0, 0, 0, 0};
};

}  // namespace engine::uf
