#pragma once
// A work folder with a document data file, the recording stand-in of the PDF
// library loaded, and readers for what the form drew.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/SampleDocuments.h"
#include "engine/core/Areas.h"
#include "engine/core/plans/PagePreCount.h"
#include "engine/support/RecordBuilder.h"
#include "engine/support/RecordedPdf.h"
#include "engine/support/RecordingSession.h"
#include "engine/unified_form/UnifiedForm.h"

namespace formtest {

namespace fs = std::filesystem;
using enginetest::Line;
using recordedpdf::PdfCall;
using recordedpdf::PlacedText;
using testsupport::RecordBuilder;

// Points in 0.1 mm from the bottom-left corner.
constexpr const char* kCode = "123";

class FormTest : public enginetest::RecordingJobTest {
 protected:
  FormTest() : RecordingJobTest("UF_KEEP_CALLS") {}  // kept for a look at the calls

  void SetUp() override {
    RecordingJobTest::SetUp();
    if (HasFatalFailure()) return;
    job_.code[0] = '1';
    job_.code[1] = '2';
    job_.code[2] = '3';
    heading_.titleDigit[0] = '1';
  }

  void setKind(char kind) {
    job_.kind[0] = kind;
    heading_.kind[0] = kind;
  }
  fs::path documentPath(char kind) const {
    return dir_ / "work" / "OUT" / (std::string("NC") + kind + kCode + ".DAT");
  }
  void writeDocument(const std::vector<std::string>& records) {
    testsupport::writeRecords(documentPath(job_.kind[0]), records);
  }
  // Runs the form of one model; returns the status.
  std::string print(const char* model = "001", const char* counts = "0000000000", char titleFlag = '0') {
    std::string key = std::string(model) + "A001";
    modelKey_ = key;
    engine::printUnifiedForm(modelKey_.data(), job_, heading_, counts, &titleFlag);
    return std::string(job_.statusView());
  }
  // The pages the page counter finds in the whole document at `document`
  // from model `model` on (section digit `section`), on a copy of the job;
  // the count must succeed.
  std::int32_t countedPages(const fs::path& document, const char* model, char section) const {
    engine::PrintJobArea job = job_;
    char path[256];
    engine::moveField(path, 256, document.string());
    char modelNumber[3] = {model[0], model[1], model[2]};
    const char mode[2] = {'S', 'P'};
    std::int32_t total = -1;
    char titleFlag = '0';
    engine::countDocumentPages(path, total, modelNumber, section, mode, job, titleFlag);
    EXPECT_EQ(std::string(job.statusView()), "0000") << job.messageView();
    return total;
  }
  // The one text with this content; fails the test when there is not exactly one.
  std::optional<PlacedText> one(const std::string& text) const {
    auto all = find(text);
    EXPECT_EQ(all.size(), 1u) << "text \"" << text << "\"";
    if (all.size() != 1) return std::nullopt;
    return all[0];
  }
  bool hasBox(int x1, int y1, int x2, int y2) const {
    const auto l = lines();
    for (std::size_t i = 0; i + 3 < l.size(); ++i)
      if (l[i] == Line{1, x1, y1, x1, y2} && l[i + 1] == Line{1, x1, y2, x2, y2} &&
          l[i + 2] == Line{1, x2, y2, x2, y1} && l[i + 3] == Line{1, x2, y1, x1, y1})
        return true;
    return false;
  }

  // Records of a small model.
  static RecordBuilder header(const char* model = "001") {
    return RecordBuilder()
        .key(kCode, model, 'A', "001")
        .type('A')
        .at(17, "01022024")
        .at(71, "0")
        .at(72, "0")
        .at(74, "0")
        .at(248, "0");
  }
  static RecordBuilder notes(const char* model = "001") {
    return RecordBuilder().key(kCode, model, 'N', "001").type('9');
  }
  static RecordBuilder technician(const char* model = "001") {
    return testsupport::formTechnician(kCode, model);
  }

  std::string modelKey_;
};

}  // namespace formtest
