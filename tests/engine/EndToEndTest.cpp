// Documents rendered by the installed OrvelPDF and read back with pdftotext:
// every page carries the heading and footer at their places and "pag. N di M".
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "engine/SampleDocuments.h"
#include "engine/support/InstalledEngine.h"
#include "engine/support/PdfText.h"
#include "engine/support/RecordBuilder.h"

namespace fs = std::filesystem;
using enginetest::runMaker;
using pdftext::at;
using pdftext::expectAt;
using pdftext::Page;
using pdftext::px;
using pdftext::readWords;
using pdftext::Word;
using testsupport::document;
using testsupport::RecordBuilder;

namespace {

using EndToEnd = enginetest::MakerTest;

// 9 positions right-justified: the blanks before the number move it right.
double blanksBefore(int n) { return (9 - std::to_string(n).size()) * 9.0 * 0.25; }

// Renders each sample document and checks, on every page, the heading and footer words at their
// coordinates. It then checks the check code, date and time on the footer line at y 80.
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
    testsupport::writeRecords(
        data, document("7" + std::string(c.name).substr(6, 2), c.variation, c.holders, c.models));
    std::string errors;
    ASSERT_EQ(runMaker(data, &errors), 0) << c.name << ": " << errors;
    // The PDF is expected beside the data file, named after its stem with an upper-case .PDF
    // extension.
    const fs::path pdf = dir_ / (data.stem().string() + ".PDF");
    ASSERT_TRUE(fs::exists(pdf)) << c.name;
    const auto pages = readWords(pdf);
    ASSERT_FALSE(pages.empty()) << c.name;
    // The total page count goes into the "pag. N di M" expectations below. For 12 pages,
    // blanksBefore(12) shifts the expected x by 7 × 9 × 0.25 = 15.75.
    const int total = static_cast<int>(pages.size());
    for (int n = 1; n <= total; ++n) {
      const Page& p = pages[n - 1];
      SCOPED_TRACE(std::string(c.name) + " page " + std::to_string(n));
      expectAt(p, {{"Ufficio", 1300, 2800},
                   {"Comune", 1440, 2760},
                   {"BOLZANO", 1600, 2800},  // the province office
                   {"BOLZANO", 1600, 2760},  // the municipality
                   {"Sezione:", 1440, 2720},
                   {"BOZEN", 1600, 2720},
                   {"ACCERTAMENTO", 450, 2620},
                   {"mod.", 1700, 2630},
                   {"VRDNNA75B41A952K", 1480, 80},
                   {"pag.", 1700, 40},
                   {std::to_string(n), 1725, 40, blanksBefore(n)},
                   {"di", 1850, 40},
                   {std::to_string(total), 1875, 40, blanksBefore(total)}});
      // Check code at x 120, then the date and time, which touch: the reader
      // may take them for one word.
      bool code = false, date = false, time = false;
      // The date may be followed by a colon and, when the reader glues the two together, the time;
      // the optional group captures that time.
      const std::regex dateText(R"re(\d\d/\d\d/\d\d:(\d\d\.\d\d\.\d\d)?)re");
      const std::regex timeText(R"re(\d\d\.\d\d\.\d\d)re");
      for (const Word& w : p) {
        if (!pdftext::onLine(w, 80)) continue;
        std::smatch m;
        // Any word of exactly nine characters at x 120 on the footer line counts as the check
        // code.
        code = code || (std::fabs(w.xMin - px(120)) < 1 && w.text.size() == 9);
        if (std::fabs(w.xMin - px(1800)) < 1 && std::regex_match(w.text, m, dateText)) {
          date = true;
          time = time || m[1].matched;
        }
        // The time counts either as its own word at x 1920 or as captured inside the date word
        // above.
        time = time || (std::fabs(w.xMin - px(1920)) < 1 && std::regex_match(w.text, timeText));
      }
      EXPECT_TRUE(code && date && time);
    }
    // Only these cases must span several pages: more than ten holders, or a variation with models
    // "001".
    if (c.holders > 10 || (c.variation && std::string(c.models) == "001")) {
      EXPECT_GT(total, 1) << c.name;
    }
  }
}

// Each malformed file must make the maker exit with 1, report an error and leave no PDF behind.
TEST_F(EndToEnd, BadDocumentsFailCleanly) {
  struct Case {
    const char* name;
    std::vector<std::string> records;
  };
  auto full = document("801", false, 1);
  const Case cases[] = {
      {"B0000001.dat", {full[0]}},                    // header only
      {"B0000002.dat", {full[0], full[1], full[2]}},  // ends inside the units
      {"B0000003.dat", {full[0].substr(0, 40)}},      // truncated header line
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
  // Five characters at offset 334 of the header record are replaced with an unknown code. The
  // check below finds that code printed where the municipality name goes, at 1600, 2760.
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
