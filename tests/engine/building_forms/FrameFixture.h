#pragma once
// A print job with the recording stand-in of the PDF library loaded, for the
// building-form printers, and readers for what they drew.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Areas.h"
#include "engine/support/RecordBuilder.h"
#include "engine/support/RecordedPdf.h"
#include "engine/support/RecordingSession.h"

namespace formstest {

namespace fs = std::filesystem;
using enginetest::Line;
using recordedpdf::PdfCall;
using recordedpdf::PlacedText;

class FrameTest : public enginetest::RecordingJobTest {
 protected:
  void SetUp() override {
    RecordingJobTest::SetUp();
    if (HasFatalFailure()) return;
    engine::moveField(heading_.mode, "  ");
    heading_.pageOpen[0] = '1';  // a page of the document is open already
  }

  // Texts put out at (x, y) on `page`, whatever they hold.
  std::vector<std::string> textsAt(int x, int y, int page = 0) const {
    std::vector<std::string> out;
    for (const auto& t : texts())
      if (t.x == x && t.y == y && (page == 0 || t.page == page)) out.push_back(t.text);
    return out;
  }
  // The data texts of `page`: those after the page's last line (the static
  // layout ends with its check boxes).
  std::vector<PlacedText> dataTexts(int page) const {
    const auto all = calls();
    std::vector<PlacedText> out;
    std::size_t pageStart = 0, lastLine = 0;
    int current = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i].name == "PdfCreatePage" && ++current == page) pageStart = lastLine = i;
      if (current == page && all[i].name == "PdfLine") lastLine = i;
    }
    const auto placed = recordedpdf::placedTexts(all);
    std::size_t n = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i].name != "PdfInsertTxt") continue;
      if (i > lastLine && i > pageStart && placed[n].page == page) out.push_back(placed[n]);
      ++n;
    }
    return out;
  }
  std::vector<std::string> dataAt(int x, int y, int page) const {
    std::vector<std::string> out;
    for (const auto& t : dataTexts(page))
      if (t.x == x && t.y == y) out.push_back(t.text);
    return out;
  }
  // Ticks (an "X" at x + 2, y + 2 of a check box) on `page`.
  bool ticked(int x, int y, int page) const {
    const auto at = textsAt(x + 2, y + 2, page);
    return std::count(at.begin(), at.end(), "X") > 0;
  }
  int tickCount(int page) const {
    int n = 0;
    for (const auto& t : texts())
      if (t.page == page && t.text == "X") ++n;
    return n;
  }
};

}  // namespace formstest

namespace formstest {

// Every tick of `page` drawn so far, as the check box it belongs to.
inline std::set<std::pair<int, int>> tickedBoxes(const std::vector<PlacedText>& texts, int page) {
  std::set<std::pair<int, int>> out;
  for (const auto& t : texts)
    if (t.page == page && t.text == "X") out.insert({t.x - 2, t.y - 2});
  return out;
}

}  // namespace formstest
