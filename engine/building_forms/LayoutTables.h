#pragma once
// Builds a form's four layout tables row by row, page by page, the way the
// forms are drawn: texts at (x, y), columns of texts going down by a step,
// boxes and check boxes. Built once and read only afterwards.

#include <initializer_list>
#include <vector>

#include "engine/building_forms/FormFrame.h"

namespace engine::forms {

class LayoutTables {
 public:
  // Entries added from now on belong to page `p` ('1', '2').
  void page(char p) { page_ = p; }

  void text(std::int32_t x, std::int32_t y, const char* t) { regular_.push_back({t, x, y, page_}); }
  void bold(std::int32_t x, std::int32_t y, const char* t) { bold_.push_back({t, x, y, page_}); }
  // Texts at x from y downwards by `step`.
  void column(std::int32_t x, std::int32_t y, std::int32_t step, std::initializer_list<const char*> texts) {
    for (const char* t : texts) {
      text(x, y, t);
      y -= step;
    }
  }
  void box(std::int32_t lineValue, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    boxes_.push_back({BoxSpec{lineValue, x1, y1, x2, y2}, page_});
  }
  void check(std::int32_t x, std::int32_t y) { checks_.push_back({x, y, page_}); }
  // Check boxes at x from `top` down to `bottom` by `step`.
  void checkColumn(std::int32_t x, std::int32_t top, std::int32_t bottom, std::int32_t step) {
    for (std::int32_t y = top; y >= bottom; y -= step) check(x, y);
  }

  FormLayout layout() const { return FormLayout{regular_, bold_, boxes_, checks_}; }

 private:
  char page_ = '1';
  std::vector<PageTextItem> regular_;
  std::vector<PageTextItem> bold_;
  std::vector<PageBoxItem> boxes_;
  std::vector<PageCheckBoxItem> checks_;
};

}  // namespace engine::forms
