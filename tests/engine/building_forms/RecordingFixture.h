#pragma once
// A work folder with OUT/, the recording stand-in of the PDF library loaded,
// and readers for what a printer drew.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Areas.h"
#include "engine/support/RecordBuilder.h"
#include "engine/support/RecordedPdf.h"
#include "engine/support/RecordingSession.h"

namespace listtest {

namespace fs = std::filesystem;
using enginetest::Line;
using recordedpdf::PdfCall;
using recordedpdf::PlacedText;

class RecordingTest : public enginetest::RecordingJobTest {
 protected:
  void SetUp() override {
    RecordingJobTest::SetUp();
    if (HasFatalFailure()) return;
    job_.kind[0] = 'A';
    engine::moveField(job_.code, "123");
    engine::moveField(heading_.fiscalCode, "VRDPLA70A01H501X");
    engine::moveField(heading_.mode, "SP");
    heading_.pageOpen[0] = '1';  // a page of the document is open already
    heading_.setPageNumber(4);
    heading_.setPageTotal(9);
  }
  void clearCalls() { fs::remove(record_); }
  fs::path out(const std::string& name) const { return dir_ / "work" / "OUT" / name; }

  bool hasLine(const Line& l) const {
    for (const auto& x : lines())
      if (x == l) return true;
    return false;
  }
  // Everything drawn at height y of a page, left to right.
  std::vector<PlacedText> row(int y, int page = 1) const {
    std::vector<PlacedText> r;
    for (const auto& t : texts())
      if (t.y == y && t.page == page) r.push_back(t);
    return r;
  }
};

}  // namespace listtest
