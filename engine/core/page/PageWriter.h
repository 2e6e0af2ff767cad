#pragma once
// The one way the page printers draw. Every text, font, box and line goes
// through a writer bound to the job area; the first call that fails leaves its
// message (blank-filled) and status "0001" in the job, and from then on every
// call draws nothing and returns false. A printer can therefore go on without
// testing each step; loops that would otherwise run over pages test failed().

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Areas.h"
#include "engine/core/FailureMessages.h"
#include "engine/core/page/BoxDrawing.h"

namespace engine {

// x moved per leading blank dropped from a right-aligned number; the sub-unit
// list moves 16.
inline constexpr int kBlankShift = 13;

// A right-aligned field with its leading blanks dropped and x moved for each;
// an all-blank field leaves nothing, x moved for every byte.
struct ShiftedField {
  std::string_view text;
  std::int32_t x;
  std::size_t blanks;
};
ShiftedField shiftLeadingBlanks(std::string_view field, std::int32_t x, int perBlank = kBlankShift);

// The texts a writer reports for a failed text or line and a failed font.
struct DrawingFailures {
  std::string_view line = msg::kLineFailed;
  std::string_view font = msg::kFontFailed;
};

class PageWriter {
 public:
  explicit PageWriter(PrintJobArea& job, DrawingFailures failures = {}) : job_(job), failures_(failures) {}

  bool failed() const { return failed_; }
  // Records `message` unless a failure is recorded already; returns false.
  bool fail(std::string_view message);
  // Takes a failure another module left in the job area (message and status
  // stay as it left them).
  bool adoptFailure();

  // Opens the next page with its heading. The page opening's failure becomes
  // the writer's: any status other than "0000" after it, or with
  // `onlyNewFailure` only one that was "0000" before.
  bool openPage(PageHeading& heading, char titleFlag, bool onlyNewFailure = false);

  // Name and type go out as NUL-ended fields of 20.
  bool font(const char* name, float size, const char* type = "TrueType");

  // A field cut at `most` bytes and after its last non-blank byte (leading
  // blanks kept); an all-blank field goes out as one blank.
  bool text(std::string_view field, std::int32_t x, std::int32_t y, std::size_t most = 149);
  // A text sent exactly as given (trailing blanks included), at most 150 bytes.
  bool exact(std::string_view s, std::int32_t x, std::int32_t y);
  // The library's result of an exact text, nothing recorded: for static rows
  // of which only the last result counts (see table()).
  int send(std::string_view s, std::int32_t x, std::int32_t y);
  // A right-aligned number through shiftLeadingBlanks, then text().
  bool number(std::string_view field, std::int32_t x, std::int32_t y, int perBlank = kBlankShift,
              std::size_t most = 149);

  // Static rows {text, x, y} sent exactly at y + dy; only the last row's result
  // is tested, and an empty table tests `previous`.
  template <typename Rows>
  bool table(const Rows& rows, std::int32_t dy, int previous = 1) {
    if (failed_) return false;
    int result = previous;
    for (const auto& row : rows) result = send(row.text, row.x, row.y + dy);
    return result == 1 || fail(failures_.line);
  }
  // The result of a line or table that was tested in the end.
  bool check(int result) { return result == 1 || fail(failures_.line); }

  bool box(const BoxSpec& b);
  void boxUntested(const BoxSpec& b);
  // A line whose result is tested, and one whose result is not.
  bool line(std::int32_t value, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
  void lineUntested(std::int32_t value, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

  PrintJobArea& job() { return job_; }

 private:
  PrintJobArea& job_;
  DrawingFailures failures_;
  bool failed_ = false;
};

}  // namespace engine
