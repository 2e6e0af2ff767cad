/*
 * A gtest fixture that points the engine's shared PDF session at a recording PDF library, and
 * helpers that read that library's record of calls back as placed texts, lines and page counts.
 * SetUp makes a per-test work folder with OUT and sets PDFUTIL_RECORD before loading the library.
 * It then fills the job area and the page heading as if a page of a document were already open. A
 * test runs the code under test on job_ and heading_, then asks calls(), texts(), lines(), find(),
 * drawnAt() or row(), each of which reads the record file again. failCalls and clearCalls change
 * what later calls do or what later queries see.
 */
#pragma once
// A work folder with OUT/, the recording stand-in of the PDF library loaded,
// and readers for what a printer drew.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/Areas.h"
#include "engine/core/PdfSession.h"
#include "engine/support/RecordBuilder.h"
#include "engine/support/RecordedPdf.h"

namespace recordedpdf {
// gtest finds PrintTo by argument-dependent lookup in the value's namespace, so this one, inside
// recordedpdf, prints a PlacedText in failure messages.
inline void PrintTo(const PlacedText& t, std::ostream* os) {
  *os << "{\"" << t.text << "\" " << t.x << "," << t.y << " p" << t.page << " " << t.font << " " << t.size
      << "}";
}
}  // namespace recordedpdf

namespace listtest {

namespace fs = std::filesystem;
using recordedpdf::PdfCall;
using recordedpdf::PlacedText;

// The five integer arguments of one recorded PdfLine call; the defaulted == lets hasLine compare
// whole lines.
struct Line {
  int style, x1, y1, x2, y2;
  bool operator==(const Line&) const = default;
};
inline void PrintTo(const Line& l, std::ostream* os) {
  *os << "{" << l.style << ": " << l.x1 << "," << l.y1 << " - " << l.x2 << "," << l.y2 << "}";
}

class RecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("s6list_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "work" / "OUT");
    // The recording library writes its calls to the file named in PDFUTIL_RECORD, which is set
    // before the library is loaded.
    record_ = dir_ / "calls.txt";
    ::setenv("PDFUTIL_RECORD", record_.c_str(), 1);
    ::unsetenv("PDFUTIL_FAIL");
    reload();
    job_.clear();
    job_.setOk();
    // The job's folder field gets the work folder with a trailing slash; kind 'A' and code "123"
    // follow.
    engine::moveField(job_.folder, (dir_ / "work").string() + "/");
    job_.kind[0] = 'A';
    engine::moveField(job_.code, "123");
    heading_.reset();
    engine::moveField(heading_.municipality, "ROMA");
    engine::moveField(heading_.fiscalCode, "VRDPLA70A01H501X");
    engine::moveField(heading_.mode, "SP");
    heading_.pageOpen[0] = '1';  // a page of the document is open already
    heading_.setPageNumber(4);
    heading_.setPageTotal(9);
  }
  void TearDown() override {
    ::unsetenv("PDFUTIL_RECORD");
    ::unsetenv("PDFUTIL_FAIL");
    fs::remove_all(dir_);
  }
  // Unloads whatever library the process-wide session holds and loads the one at RECORDING_PDF. A
  // failed ASSERT_TRUE here ends only reload, and its caller carries on.
  static void reload() {
    auto& session = engine::PdfSession::instance();
    session.api().unload();
    session.setLibraryPath(RECORDING_PDF);
    ASSERT_TRUE(session.loadLibrary());
  }
  // Sets PDFUTIL_FAIL and then reloads the library, as SetUp does after setting PDFUTIL_RECORD.
  void failCalls(const std::string& failing) {
    ::setenv("PDFUTIL_FAIL", failing.c_str(), 1);
    reload();
  }
  // Deleting the record file drops the calls made so far, so later queries see only calls made
  // after this point.
  void clearCalls() { fs::remove(record_); }
  fs::path out(const std::string& name) const { return dir_ / "work" / "OUT" / name; }

  std::string status() const { return std::string(job_.statusView()); }
  // The message without trailing blanks. An all-blank message gives "", since find_last_not_of
  // returns npos and npos + 1 is 0.
  std::string message() const {
    std::string m(job_.messageView());
    return m.substr(0, m.find_last_not_of(' ') + 1);
  }
  // Each query reads and parses the record file again, so it sees every call made up to that
  // moment.
  std::vector<PdfCall> calls() const { return recordedpdf::readPdfCalls(record_); }
  std::vector<PlacedText> texts() const { return recordedpdf::placedTexts(calls()); }
  std::vector<Line> lines() const {
    std::vector<Line> l;
    for (const auto& c : recordedpdf::only(calls(), "PdfLine"))
      l.push_back({c.integer(0), c.integer(1), c.integer(2), c.integer(3), c.integer(4)});
    return l;
  }
  // Counts the PdfCreatePage calls recorded; the page already marked open in the heading is not
  // among them.
  int pages() const { return static_cast<int>(recordedpdf::only(calls(), "PdfCreatePage").size()); }
  bool hasLine(const Line& l) const {
    for (const auto& x : lines())
      if (x == l) return true;
    return false;
  }
  std::vector<PlacedText> find(const std::string& text) const {
    std::vector<PlacedText> r;
    for (const auto& t : texts())
      if (t.text == text) r.push_back(t);
    return r;
  }
  // The text drawn at (x, y) on `page` (pages counted from the first one opened).
  ::testing::AssertionResult drawnAt(const std::string& text, int x, int y, int page = 1) const {
    const auto all = find(text);
    for (const auto& t : all)
      if (t.x == x && t.y == y && t.page == page) return ::testing::AssertionSuccess();
    // The failure message lists every place where the text was drawn.
    auto r = ::testing::AssertionFailure() << "\"" << text << "\" not at " << x << "," << y << " p" << page
                                           << "; found:";
    for (const auto& t : all) r << " (" << t.x << "," << t.y << " p" << t.page << ")";
    return r;
  }
  // Everything drawn at height y of a page, left to right.
  std::vector<PlacedText> row(int y, int page = 1) const {
    std::vector<PlacedText> r;
    for (const auto& t : texts())
      if (t.y == y && t.page == page) r.push_back(t);
    return r;
  }

  fs::path dir_;
  fs::path record_;
  // Value-initialised here, then cleared and filled in SetUp.
  engine::PrintJobArea job_{};
  engine::PageHeading heading_{};
};

}  // namespace listtest
