#pragma once
// One section of the printed forms drawn alone: a document file of the test's
// records, the page the two printers share over it, and the recording
// stand-in of the PDF library for what was drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/form_sections/SectionPage.h"
#include "engine/support/RecordBuilder.h"
#include "engine/support/RecordingSession.h"

namespace sectiontest {

namespace fs = std::filesystem;
using enginetest::Line;
using recordedpdf::PlacedText;
using testsupport::RecordBuilder;

class SectionTest : public enginetest::RecordingJobTest {
 protected:
  SectionTest() : RecordingJobTest("SECTIONS_KEEP_CALLS", "sections_") {}

  // The page over a file of `records`, the first one current, drawn in
  // `style`; kind 'A' unless said otherwise.
  engine::sections::SectionPage& page(const std::vector<std::string>& records,
                                      engine::sections::DrawingStyle style, char kind = 'A') {
    job_.kind[0] = kind;
    testsupport::writeRecords(dir_ / "document.DAT", records);
    file_.emplace(dir_ / "document.DAT");
    EXPECT_EQ(file_->open(), rt::status::Ok);
    EXPECT_EQ(file_->readNext(), rt::status::Ok);
    page_.emplace(job_, heading_, '0', *file_, style);
    return *page_;
  }

  // The texts at this y, left to right.
  std::vector<PlacedText> textsAt(int y) const {
    std::vector<PlacedText> out;
    for (const auto& t : texts())
      if (t.y == y) out.push_back(t);
    std::sort(out.begin(), out.end(), [](const PlacedText& a, const PlacedText& b) { return a.x < b.x; });
    return out;
  }
  bool hasLine(const Line& l) const {
    const auto all = lines();
    return std::find(all.begin(), all.end(), l) != all.end();
  }

  std::optional<engine::sections::DocumentFile> file_;
  std::optional<engine::sections::SectionPage> page_;
};

}  // namespace sectiontest
