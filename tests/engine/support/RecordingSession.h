#pragma once
// A print job whose PDF library is the recording stand-in (RECORDING_PDF):
// the calls go to a file of the test's folder (PDFUTIL_RECORD), chosen calls
// can be made to fail (PDFUTIL_FAIL), and readers give back what was drawn.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/Areas.h"
#include "engine/core/page/PdfSession.h"
#include "engine/support/RecordBuilder.h"
#include "engine/support/RecordedPdf.h"
#include "engine/support/TestFolder.h"

#ifndef RECORDING_PDF
#error "RECORDING_PDF must name the recording stand-in of the PDF library"
#endif

namespace enginetest {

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

// From now on the stand-in, loaded by its path, writes its calls to `record`
// and fails none.
inline void recordCalls(const fs::path& record) {
  ::setenv("PDFUTIL_RECORD", record.c_str(), 1);
  ::unsetenv("PDFUTIL_FAIL");
  engine::PdfSession::instance().setLibraryPath(RECORDING_PDF);
}
inline void stopRecording() {
  ::unsetenv("PDFUTIL_RECORD");
  ::unsetenv("PDFUTIL_FAIL");
}

// A fresh folder for the test, the stand-in's calls recorded to calls.txt in it.
class RecordingFolderTest : public ::testing::Test {
 protected:
  // The folder's name starts with `prefix`; it is kept when `keepVariable` is
  // set in the environment.
  explicit RecordingFolderTest(const char* prefix, const char* keepVariable = nullptr)
      : prefix_(prefix), keepVariable_(keepVariable) {}

  void SetUp() override {
    dir_ = testsupport::freshTestFolder(prefix_);
    record_ = dir_ / "calls.txt";
    recordCalls(record_);
  }
  void TearDown() override {
    stopRecording();
    if (!keepVariable_ || !std::getenv(keepVariable_)) fs::remove_all(dir_);
  }

  std::vector<PdfCall> calls() const { return recordedpdf::readPdfCalls(record_); }

  fs::path dir_;
  fs::path record_;

 private:
  const char* prefix_;
  const char* keepVariable_;
};

// A job area pointing at <test folder>/work/ (with OUT/), a page heading for
// municipality ROMA, and the stand-in loaded afresh (its call counts start again).
class RecordingJobTest : public RecordingFolderTest {
 protected:
  explicit RecordingJobTest(const char* keepVariable = nullptr, const char* prefix = "rec_")
      : RecordingFolderTest(prefix, keepVariable) {}

  void SetUp() override {
    RecordingFolderTest::SetUp();
    fs::create_directories(dir_ / "work" / "OUT");
    reload();
    if (HasFatalFailure()) return;
    job_.clear();
    job_.setOk();
    engine::moveField(job_.folder, (dir_ / "work").string() + "/");
    heading_.reset();
    engine::moveField(heading_.municipality, "ROMA");
  }

  static void reload() {
    auto& session = engine::PdfSession::instance();
    session.api().unload();
    session.setLibraryPath(RECORDING_PDF);
    ASSERT_TRUE(session.loadLibrary());
  }
  // Makes the listed calls of the stand-in fail (its PDFUTIL_FAIL list).
  void failCalls(const std::string& failing) {
    ::setenv("PDFUTIL_FAIL", failing.c_str(), 1);
    reload();
  }

  std::string status() const { return std::string(job_.statusView()); }
  // The job's message without its trailing blanks.
  std::string message() const {
    std::string m(job_.messageView());
    return m.substr(0, m.find_last_not_of(' ') + 1);
  }

  std::vector<PlacedText> texts() const { return recordedpdf::placedTexts(calls()); }
  std::vector<Line> lines() const {
    std::vector<Line> out;
    for (const auto& c : recordedpdf::only(calls(), "PdfLine"))
      out.push_back({c.integer(0), c.integer(1), c.integer(2), c.integer(3), c.integer(4)});
    return out;
  }
  int pages() const { return static_cast<int>(recordedpdf::only(calls(), "PdfCreatePage").size()); }

  // The texts drawn with this content, wherever they are.
  std::vector<PlacedText> find(const std::string& text) const {
    std::vector<PlacedText> out;
    for (const auto& t : texts())
      if (t.text == text) out.push_back(t);
    return out;
  }
  // The text drawn at (x, y) on `page` (pages counted from the first one opened).
  ::testing::AssertionResult drawnAt(const std::string& text, int x, int y, int page = 1) const {
    const auto all = find(text);
    for (const auto& t : all)
      if (t.x == x && t.y == y && t.page == page) return ::testing::AssertionSuccess();
    auto r = ::testing::AssertionFailure()
             << "\"" << text << "\" not at " << x << "," << y << " p" << page << "; found:";
    for (const auto& t : all) r << " (" << t.x << "," << t.y << " p" << t.page << ")";
    return r;
  }

  engine::PrintJobArea job_{};
  engine::PageHeading heading_{};
};

}  // namespace enginetest
