// Documents rendered by the installed OrvelPDF and read back with pdftotext:
// every page carries the heading and footer at their places and "pag. N di M".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/SampleDocuments.h"
#include "engine/support/RecordBuilder.h"

namespace fs = std::filesystem;
using testsupport::RecordBuilder;
using testsupport::document;

namespace {

struct Word {
  double xMin, yMin, xMax, yMax;
  std::string text;
};
using Page = std::vector<Word>;

std::string unescapeXml(std::string s) {
  const std::pair<const char*, const char*> entities[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}};
  for (const auto& [from, to] : entities) {
    for (std::size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, std::strlen(from), to);
  }
  return s;
}

std::vector<Page> readWords(const fs::path& pdf) {
  const fs::path html = pdf.string() + ".html";
  const std::string cmd = "pdftotext -bbox '" + pdf.string() + "' '" + html.string() + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(html);
  std::stringstream all;
  all << in.rdbuf();
  const std::string s = all.str();
  std::vector<Page> pages;
  const std::regex tag(R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (std::sregex_iterator it(s.begin(), s.end(), tag), end; it != end; ++it) {
    const auto& m = *it;
    if (m.str(0) == "<page ") {
      pages.emplace_back();
    } else if (!pages.empty()) {
      pages.back().push_back({std::stod(m.str(1)), std::stod(m.str(2)), std::stod(m.str(3)),
                              std::stod(m.str(4)), unescapeXml(m.str(5))});
    }
  }
  return pages;
}

double px(double units) { return units * 72.0 / 254.0; }
double baseline(double y) { return (2950.0 - y) * 72.0 / 254.0; }

// The first word of `text` set at (x, y) in page units; `shift` moves the
// expected x right (leading blanks of a right-justified number).
::testing::AssertionResult at(const Page& page, const std::string& text, int x, int y, double shift = 0) {
  for (const Word& w : page) {
    if (w.text != text) continue;
    const double b = baseline(y);
    if (std::fabs(w.xMin - (px(x) + shift)) < 1.0 && w.yMin - 0.5 <= b && b <= w.yMax + 0.5)
      return ::testing::AssertionSuccess();
  }
  std::string near;
  for (const Word& w : page)
    if (w.text == text) near += " (" + std::to_string(w.xMin) + "," + std::to_string(w.yMin) + ")";
  return ::testing::AssertionFailure() << "\"" << text << "\" not at (" << px(x) + shift << ", "
                                       << baseline(y) << ") pt; found at:" << near;
}

int runMaker(const fs::path& argument, std::string* errors) {
  const fs::path program = fs::path(PROGRAM_FOLDER) / "OrvelPDF" / "OrvelPDF";
  const fs::path err = argument.string() + ".err";
  const std::string cmd = "'" + program.string() + "' '" + argument.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(cmd.c_str());
  std::ifstream in(err);
  std::stringstream all;
  all << in.rdbuf();
  *errors = all.str();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("e2e_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// 9 positions right-justified: the blanks before the number move it right.
double blanksBefore(int n) { return (9 - std::to_string(n).size()) * 9.0 * 0.25; }

TEST_F(EndToEnd, EveryPageCarriesHeadingFooterAndPageLine) {
  struct Case {
    const char* name;
    bool variation;
    int holders;
    const char* models;
  };
  const Case cases[] = {{"A0000001.dat", false, 1, "001"},
                        {"V0000002.dat", true, 1, "000"},
                        {"A0000003.DAT", false, 12, "001"},
                        {"V0000004.dat", true, 1, "001"}};
  for (const auto& c : cases) {
    const fs::path data = dir_ / c.name;
    testsupport::writeRecords(data, document("7" + std::string(c.name).substr(6, 2), c.variation, c.holders, c.models));
    std::string errors;
    ASSERT_EQ(runMaker(data, &errors), 0) << c.name << ": " << errors;
    const fs::path pdf = dir_ / (data.stem().string() + ".PDF");
    ASSERT_TRUE(fs::exists(pdf)) << c.name;
    const auto pages = readWords(pdf);
    ASSERT_FALSE(pages.empty()) << c.name;
    const int total = static_cast<int>(pages.size());
    for (int n = 1; n <= total; ++n) {
      const Page& p = pages[n - 1];
      SCOPED_TRACE(std::string(c.name) + " page " + std::to_string(n));
      EXPECT_TRUE(at(p, "Ufficio", 1300, 2800));
      EXPECT_TRUE(at(p, "Comune", 1440, 2760));
      EXPECT_TRUE(at(p, "BOLZANO", 1600, 2800));  // the province office
      EXPECT_TRUE(at(p, "BOLZANO", 1600, 2760));  // the municipality
      EXPECT_TRUE(at(p, "Sezione:", 1440, 2720));
      EXPECT_TRUE(at(p, "BOZEN", 1600, 2720));
      EXPECT_TRUE(at(p, "ACCERTAMENTO", 450, 2620));
      EXPECT_TRUE(at(p, "mod.", 1700, 2630));
      EXPECT_TRUE(at(p, "VRDNNA75B41A952K", 1480, 80));
      EXPECT_TRUE(at(p, "pag.", 1700, 40));
      EXPECT_TRUE(at(p, std::to_string(n), 1725, 40, blanksBefore(n)));
      EXPECT_TRUE(at(p, "di", 1850, 40));
      EXPECT_TRUE(at(p, std::to_string(total), 1875, 40, blanksBefore(total)));
      // Check code at x 120, then the date and time, which touch: the reader
      // may take them for one word.
      bool code = false, date = false, time = false;
      const std::regex dateText(R"re(\d\d/\d\d/\d\d:(\d\d\.\d\d\.\d\d)?)re");
      const std::regex timeText(R"re(\d\d\.\d\d\.\d\d)re");
      for (const Word& w : p) {
        const double b = baseline(80);
        if (!(w.yMin - 0.5 <= b && b <= w.yMax + 0.5)) continue;
        std::smatch m;
        code = code || (std::fabs(w.xMin - px(120)) < 1 && w.text.size() == 9);
        if (std::fabs(w.xMin - px(1800)) < 1 && std::regex_match(w.text, m, dateText)) {
          date = true;
          time = time || m[1].matched;
        }
        time = time || (std::fabs(w.xMin - px(1920)) < 1 && std::regex_match(w.text, timeText));
      }
      EXPECT_TRUE(code && date && time);
    }
    if (c.holders > 10 || (c.variation && std::string(c.models) == "001")) {
      EXPECT_GT(total, 1) << c.name;
    }
  }
}

TEST_F(EndToEnd, BadDocumentsFailCleanly) {
  struct Case {
    const char* name;
    std::vector<std::string> records;
  };
  auto full = document("801", false, 1);
  const Case cases[] = {
      {"B0000001.dat", {full[0]}},                                   // header only
      {"B0000002.dat", {full[0], full[1], full[2]}},                 // ends inside the units
      {"B0000003.dat", {full[0].substr(0, 40)}},                     // truncated header line
  };
  for (const auto& c : cases) {
    const fs::path data = dir_ / c.name;
    testsupport::writeRecords(data, c.records);
    std::string errors;
    EXPECT_EQ(runMaker(data, &errors), 1) << c.name;
    EXPECT_FALSE(errors.empty()) << c.name;
    EXPECT_FALSE(fs::exists(dir_ / (data.stem().string() + ".PDF"))) << c.name;
  }
}

TEST_F(EndToEnd, UnknownMunicipalityStillPrints) {
  auto recs = document("802", false, 1);
  recs[0].replace(334, 5, "Z9999");
  const fs::path data = dir_ / "C0000001.dat";
  testsupport::writeRecords(data, recs);
  std::string errors;
  ASSERT_EQ(runMaker(data, &errors), 0) << errors;
  const auto pages = readWords(dir_ / "C0000001.PDF");
  ASSERT_FALSE(pages.empty());
  EXPECT_TRUE(at(pages[0], "Z9999", 1600, 2760));
  EXPECT_TRUE(at(pages[0], "pag.", 1700, 40));
}

}  // namespace
