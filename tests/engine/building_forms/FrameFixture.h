#pragma once
// A print job with the recording stand-in of the PDF library loaded, for the
// building-form printers, and readers for what they drew.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/Areas.h"
#include "engine/core/PdfSession.h"
#include "engine/support/RecordBuilder.h"
#include "engine/support/RecordedPdf.h"

namespace recordedpdf {
inline void PrintTo(const PlacedText& t, std::ostream* os) {
  *os << "{\"" << t.text << "\" " << t.x << "," << t.y << " p" << t.page << " " << t.font << " "
      << t.size << "}";
}
}  // namespace recordedpdf

namespace formstest {

namespace fs = std::filesystem;
using recordedpdf::PdfCall;
using recordedpdf::PlacedText;

struct Line {
  int style, x1, y1, x2, y2;
  bool operator==(const Line&) const = default;
};
inline void PrintTo(const Line& l, std::ostream* os) {
  *os << "{" << l.style << ": " << l.x1 << "," << l.y1 << " - " << l.x2 << "," << l.y2 << "}";
}

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("buildingforms_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "work" / "OUT");
    record_ = dir_ / "calls.txt";
    ::setenv("PDFUTIL_RECORD", record_.c_str(), 1);
    ::unsetenv("PDFUTIL_FAIL");
    auto& session = engine::PdfSession::instance();
    session.api().unload();
    session.setLibraryPath(RECORDING_PDF);
    ASSERT_TRUE(session.loadLibrary());
    job_.clear();
    job_.setOk();
    engine::moveField(job_.folder, (dir_ / "work").string() + "/");
    heading_.reset();
    engine::moveField(heading_.municipality, "ROMA");
    engine::moveField(heading_.mode, "  ");
    heading_.pageOpen[0] = '1';  // a page of the document is open already
  }
  void TearDown() override {
    ::unsetenv("PDFUTIL_RECORD");
    ::unsetenv("PDFUTIL_FAIL");
    fs::remove_all(dir_);
  }

  void failCalls(const std::string& failing) {
    ::setenv("PDFUTIL_FAIL", failing.c_str(), 1);
    auto& session = engine::PdfSession::instance();
    session.api().unload();
    ASSERT_TRUE(session.loadLibrary());
  }
  std::string status() const { return std::string(job_.statusView()); }
  std::string message() const {
    std::string m(job_.messageView());
    return m.substr(0, m.find_last_not_of(' ') + 1);
  }

  std::vector<PdfCall> calls() const { return recordedpdf::readPdfCalls(record_); }
  std::vector<PlacedText> texts() const { return recordedpdf::placedTexts(calls()); }
  std::vector<Line> lines() const {
    std::vector<Line> out;
    for (const auto& c : recordedpdf::only(calls(), "PdfLine"))
      out.push_back({c.integer(0), c.integer(1), c.integer(2), c.integer(3), c.integer(4)});
    return out;
  }
  int pages() const { return static_cast<int>(recordedpdf::only(calls(), "PdfCreatePage").size()); }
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

  fs::path dir_;
  fs::path record_;
  engine::PrintJobArea job_;
  engine::PageHeading heading_;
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
