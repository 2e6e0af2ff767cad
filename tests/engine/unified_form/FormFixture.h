#pragma once
// A work folder with a document data file, the recording stand-in of the PDF
// library loaded, and readers for what the form drew.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/Areas.h"
#include "engine/core/PdfSession.h"
#include "engine/support/RecordBuilder.h"
#include "engine/support/RecordedPdf.h"
#include "engine/unified_form/VEDU10.h"

namespace recordedpdf {
inline void PrintTo(const PlacedText& t, std::ostream* os) {
  *os << "{\"" << t.text << "\" " << t.x << "," << t.y << " p" << t.page << " " << t.font << " "
      << t.size << "}";
}
}  // namespace recordedpdf

namespace formtest {

namespace fs = std::filesystem;
using recordedpdf::PdfCall;
using recordedpdf::PlacedText;
using testsupport::RecordBuilder;

struct Line {
  int style, x1, y1, x2, y2;
  bool operator==(const Line&) const = default;
};
inline void PrintTo(const Line& l, std::ostream* os) {
  *os << "{" << l.style << ": " << l.x1 << "," << l.y1 << " - " << l.x2 << "," << l.y2 << "}";
}

// Points in 0.1 mm from the bottom-left corner.
constexpr const char* kCode = "123";

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("unifiedform_" + std::to_string(::getpid()) + "_" +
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
    job_.code[0] = '1';
    job_.code[1] = '2';
    job_.code[2] = '3';
    heading_.reset();
    engine::moveField(heading_.municipality, "ROMA");
    heading_.titleDigit[0] = '1';
  }
  void TearDown() override {
    ::unsetenv("PDFUTIL_RECORD");
    ::unsetenv("PDFUTIL_FAIL");
    if (!std::getenv("UF_KEEP_CALLS")) fs::remove_all(dir_);  // kept for a look at the calls
  }

  void setKind(char kind) {
    job_.kind[0] = kind;
    heading_.kind[0] = kind;
  }
  void failCalls(const std::string& failing) {
    ::setenv("PDFUTIL_FAIL", failing.c_str(), 1);
    auto& session = engine::PdfSession::instance();
    session.api().unload();
    ASSERT_TRUE(session.loadLibrary());
  }
  fs::path documentPath(char kind) const {
    return dir_ / "work" / "OUT" / (std::string("NC") + kind + kCode + ".DAT");
  }
  void writeDocument(const std::vector<std::string>& records) {
    testsupport::writeRecords(documentPath(job_.kind[0]), records);
  }
  // Runs the form of one model; returns the status.
  std::string print(const char* model = "001", const char* counts = "0000000000",
                    char titleFlag = '0') {
    std::string key = std::string(model) + "A001";
    modelKey_ = key;
    engine::VEDU10(modelKey_.data(), job_, heading_, counts, &titleFlag);
    return std::string(job_.statusView());
  }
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

  // The texts drawn with this content, wherever they are.
  std::vector<PlacedText> find(const std::string& text) const {
    std::vector<PlacedText> out;
    for (const auto& t : texts())
      if (t.text == text) out.push_back(t);
    return out;
  }
  // The one text with this content; fails the test when there is not exactly one.
  std::optional<PlacedText> one(const std::string& text) const {
    auto all = find(text);
    EXPECT_EQ(all.size(), 1u) << "text \"" << text << "\"";
    if (all.size() != 1) return std::nullopt;
    return all[0];
  }
  ::testing::AssertionResult drawnAt(const std::string& text, int x, int y, int page = 1) const {
    const auto all = find(text);
    for (const auto& t : all)
      if (t.x == x && t.y == y && t.page == page) return ::testing::AssertionSuccess();
    auto r = ::testing::AssertionFailure() << "\"" << text << "\" not at " << x << "," << y
                                           << " p" << page << "; found:";
    for (const auto& t : all) r << " (" << t.x << "," << t.y << " p" << t.page << ")";
    return r;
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
    return RecordBuilder().key(kCode, model, 'A', "001").type('A').at(17, "01022024").at(
        71, "0").at(72, "0").at(74, "0").at(248, "0");
  }
  static RecordBuilder notes(const char* model = "001") {
    return RecordBuilder().key(kCode, model, 'N', "001").type('9');
  }
  static RecordBuilder technician(const char* model = "001") {
    return RecordBuilder()
        .key(kCode, model, 'M', "001")
        .type('7')
        .at(17, "BIANCHI").at(41, "LUCIA").at(61, "ROMA").at(86, "RM").at(88, "VIA NAZIONALE")
        .at(123, "12").at(128, "00184").at(133, "VERDI").at(157, "PAOLO")
        .at(177, "VRDPLA70A01H501X").at(193, "03").at(195, "01234").at(200, "RM");
  }

  fs::path dir_;
  fs::path record_;
  engine::PrintJobArea job_{};
  engine::PageHeading heading_{};
  std::string modelKey_;
};

}  // namespace formtest
