#pragma once
// The page frame shared by the building-form printers: page opening, the static
// layout of a page from its tables, texts, numbers, check boxes and their ticks,
// number pairs and wrapped texts, and the failure report.
//
// A frame lives for one call of a printer and draws through its page writer:
// after a failure (its own or a page opening that left a status other than
// "0000") every further operation draws nothing and returns false, so a
// printer may go on without testing each step.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Areas.h"
#include "engine/core/page/BoxDrawing.h"
#include "engine/core/page/PageTextItem.h"
#include "engine/core/page/PageWriter.h"
#include "engine/core/records/Record.h"

namespace engine::forms {

// A static text of a form and its page ('1' or '2').
struct FormTextItem {
  PageTextItem item;
  char page;
};

struct PageBoxItem {
  BoxSpec box;
  char page;
};

struct PageCheckBoxItem {
  std::int32_t x;
  std::int32_t y;
  char page;
};

// The four tables of a form, each ordered by page.
struct FormLayout {
  std::span<const FormTextItem> regular;
  std::span<const FormTextItem> bold;
  std::span<const PageBoxItem> boxes;
  std::span<const PageCheckBoxItem> checkBoxes;
};

class FormFrame {
 public:
  FormFrame(PrintJobArea& job, PageHeading& heading, const FormLayout& layout);

  // Closes the open page and opens the next with its heading. False when the
  // page opening failed; message and status stay as it left them.
  bool openPage();
  // The static part of page `page` ('1', '2'), each table resuming where the
  // previous page stopped.
  bool printPageLayout(char page);
  // Mode "SA": the form is printed blank.
  bool blankForm() const;

  // Times-Bold 9, the font of the data.
  bool selectBold();
  bool selectRegular();

  // A text cut after its last non-blank byte (leading blanks kept, at most 150
  // bytes); an all-blank text goes out as one blank.
  bool putText(std::string_view text, std::int32_t x, std::int32_t y);
  // A number of `width` bytes whose leading zeros are blanks, through
  // PageWriter::number.
  bool putNumber(std::string_view field, int width, std::int32_t x, std::int32_t y);
  // A 30 x 30 check box at (x, y - 3) with its shadow.
  bool drawCheckBox(std::int32_t x, std::int32_t y);
  // An "X" in the check box drawn at (x, y).
  bool tickCheckBox(std::int32_t x, std::int32_t y);
  // "number/denominator" (5 + 4 bytes) through numberOverDenominator: put out whole (leading
  // blanks kept), or right-aligned as a number of 10 when `asNumber`.
  bool putPair(std::string_view number, std::string_view denominator, std::int32_t x, std::int32_t y,
               bool asNumber = false);
  // A text wrapped at `width` (wrapText), at most `maxLines` lines from y
  // downwards by `step`. Nothing when the text is all blank.
  bool putWrapped(std::string_view text, int width, int maxLines, std::int32_t x, std::int32_t y,
                  std::int32_t step);

  // Reports a drawing failure: message blank-filled, status "0001".
  bool fail(std::string_view message);

  bool stopped() const { return writer_.failed(); }
  // The result of the last core module called by name.
  int returnCode() const { return returnCode_; }

 private:
  PageHeading& heading_;
  FormLayout layout_;
  std::size_t nextRegular_ = 0;
  std::size_t nextBold_ = 0;
  std::size_t nextBox_ = 0;
  std::size_t nextCheckBox_ = 0;
  int returnCode_ = 0;
  PageWriter writer_;
};

// ModelBlock record `k` (from 1), its field `f`, and entry `i` (from 1) of a run.
std::string_view blockRecord(const char* block, int k);
std::string_view recordField(const char* block, int k, const records::Field& f);
std::string_view recordEntry(const char* block, int k, const records::SlotRun& run, std::size_t i);

}  // namespace engine::forms
