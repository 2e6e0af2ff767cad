#pragma once
// A print job with the recording stand-in of the PDF library loaded, for the
// building-form printers, and readers for what they drew.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// Every tick of `page` drawn so far, as the check box it belongs to.
inline std::set<std::pair<int, int>> tickedBoxes(const std::vector<PlacedText>& texts, int page) {
  std::set<std::pair<int, int>> out;
  for (const auto& t : texts)
    if (t.page == page && t.text == "X") out.insert({t.x - 2, t.y - 2});
  return out;
}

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
  // The ticks of both pages over one print per block, each on a fresh record
  // of the calls.
  template <class Blocks, class Print>
  std::array<std::set<std::pair<int, int>>, 2> ticksOver(const Blocks& blocks, Print print) {
    std::array<std::set<std::pair<int, int>>, 2> ticks;
    for (const auto& block : blocks) {
      fs::remove(record_);
      print(block);
      for (int page : {1, 2}) ticks[page - 1].merge(tickedBoxes(texts(), page));
    }
    return ticks;
  }
  int tickCount(int page) const {
    int n = 0;
    for (const auto& t : texts())
      if (t.page == page && t.text == "X") ++n;
    return n;
  }
};

// Every check box of a two-page layout is among `ticks`, and `onPage` of them
// stand on each page.
template <class Layout>
void expectEveryCheckBoxTicked(const Layout& layout,
                               const std::array<std::set<std::pair<int, int>>, 2>& ticks,
                               std::array<std::size_t, 2> onPage) {
  std::array<std::set<std::pair<int, int>>, 2> boxes;
  for (const auto& c : layout.checkBoxes) boxes[c.page - '1'].insert({c.x, c.y});
  EXPECT_EQ(boxes[0].size(), onPage[0]);
  EXPECT_EQ(boxes[1].size(), onPage[1]);
  EXPECT_EQ(ticks[0], boxes[0]);
  EXPECT_EQ(ticks[1], boxes[1]);
}

// A form printed from a block of `Records` whole records, set one by one
// (from 1); the rest stay blank.
template <std::size_t Records, int (*Printer)(engine::PrintJobArea&, engine::PageHeading&, const char*)>
class RecordBlockTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    block_.assign(Records * 350, ' ');
  }
  void setRecord(int k, const std::string& record) { block_.replace(350 * (k - 1), 350, record); }
  std::string print() {
    Printer(job_, heading_, block_.data());
    return status();
  }
  std::string block_;
};

// The entries of each table of a form's layout: in all, and on its first page.
struct LayoutCounts {
  std::size_t regular, regularOnFirstPage, bold, boldOnFirstPage, boxes, boxesOnFirstPage, checkBoxes,
      checkBoxesOnFirstPage;
};
template <class Layout>
void expectLayoutCounts(const Layout& layout, const LayoutCounts& expected) {
  auto onFirstPage = [](const auto& table) {
    return static_cast<std::size_t>(
        std::count_if(table.begin(), table.end(), [](const auto& e) { return e.page == '1'; }));
  };
  EXPECT_EQ(layout.regular.size(), expected.regular);
  EXPECT_EQ(onFirstPage(layout.regular), expected.regularOnFirstPage);
  EXPECT_EQ(layout.bold.size(), expected.bold);
  EXPECT_EQ(onFirstPage(layout.bold), expected.boldOnFirstPage);
  EXPECT_EQ(layout.boxes.size(), expected.boxes);
  EXPECT_EQ(onFirstPage(layout.boxes), expected.boxesOnFirstPage);
  EXPECT_EQ(layout.checkBoxes.size(), expected.checkBoxes);
  EXPECT_EQ(onFirstPage(layout.checkBoxes), expected.checkBoxesOnFirstPage);
}

}  // namespace formstest
