// A document with its metric-data and sub-unit list files, printed by the
// installed engine (called as the batch PDF maker calls it, the work folder
// holding the side files) and read back with pdftotext -bbox.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

#include "engine/SampleDocuments.h"
#include "engine/support/RecordBuilder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RecordBuilder;

// One word of pdftotext -bbox output: its box in points, with y growing down the page, and its
// text with XML entities decoded.
struct Word {
  double xMin, yMin, xMax, yMax;
  std::string text;
};
using Page = std::vector<Word>;

// Decodes the XML entities that pdftotext writes in word text, each entity replaced everywhere in
// turn, so a word written "Unita&apos;" compares equal to "Unita'".
std::string unescapeXml(std::string s) {
  const std::pair<const char*, const char*> entities[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}};
  // Each search starts again from the beginning, so the loop ends only when no occurrence of that
  // entity is left.
  for (const auto& [from, to] : entities)
    for (std::size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, std::strlen(from), to);
  return s;
}

// Splits pdftotext -bbox HTML into pages: each "<page " tag opens a Page and each word element,
// with its text decoded, joins the latest one. Words before any page tag are dropped, and a
// missing file yields no pages.
std::vector<Page> readWords(const fs::path& pdf) {
  const fs::path html = pdf.string() + ".html";
  const std::string cmd = "pdftotext -bbox '" + pdf.string() + "' '" + html.string() + "'";
  // ASSERT_* cannot be used in a function that returns a value, so a failed run is only recorded.
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(html);
  std::stringstream all;
  all << in.rdbuf();
  const std::string s = all.str();
  std::vector<Page> pages;
  const std::regex tag(
      R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (std::sregex_iterator it(s.begin(), s.end(), tag), end; it != end; ++it) {
    const auto& m = *it;
    if (m.str(0) == "<page ") pages.emplace_back();
    else if (!pages.empty())
      pages.back().push_back(
          {std::stod(m.str(1)), std::stod(m.str(2)), std::stod(m.str(3)), std::stod(m.str(4)), unescapeXml(m.str(5))});
  }
  return pages;
}

// Form units at 254 to the inch as points: 426 units ≈ 120.76 pt.
double px(double units) { return units * 72.0 / 254.0; }
// Form y, growing upward with 2950 at 0 pt, as pdftotext's top-down points: y 2500 gives 450 * 72
// / 254 ≈ 127.56 pt.
double baseline(double y) { return (2950.0 - y) * 72.0 / 254.0; }

::testing::AssertionResult at(const Page& page, const std::string& text, int x, int y) {
  // A match needs the same text, a left edge within 1 pt of x, and the baseline inside the word's
  // box widened by 0.5 pt.
  for (const Word& w : page)
    if (w.text == text && std::fabs(w.xMin - px(x)) < 1.0 && w.yMin - 0.5 <= baseline(y) &&
        baseline(y) <= w.yMax + 0.5)
      return ::testing::AssertionSuccess();
  // On failure, lists where words with that text were found, for the message.
  std::string near;
  for (const Word& w : page)
    if (w.text == text) near += " (" + std::to_string(w.xMin) + "," + std::to_string(w.yMax) + ")";
  return ::testing::AssertionFailure() << "\"" << text << "\" not at (" << px(x) << ", " << baseline(y)
                                       << "); found:" << near;
}

// Tells whether any word on the page has exactly this text; the tests use it to sort pages by a
// heading word.
bool has(const Page& page, const std::string& text) {
  return std::any_of(page.begin(), page.end(), [&](const Word& w) { return w.text == text; });
}

// The page total of the footer line "pag. N di M".
int printedTotal(const Page& page) {
  // The footer's words are those whose box, widened by 0.5 pt, holds the baseline of form y 40,
  // about 824.9 pt.
  std::vector<Word> footer;
  for (const Word& w : page)
    if (w.yMin - 0.5 <= baseline(40) && baseline(40) <= w.yMax + 0.5) footer.push_back(w);
  // Sorting by left edge makes the word after "di" the one to its right, whatever order pdftotext
  // wrote them in.
  std::sort(footer.begin(), footer.end(), [](const Word& a, const Word& b) { return a.xMin < b.xMin; });
  for (std::size_t i = 0; i + 1 < footer.size(); ++i)
    if (footer[i].text == "di") return std::atoi(footer[i + 1].text.c_str());
  // Returned when no footer word is "di" or "di" is rightmost; atoi gives 0 for a non-numeric
  // total.
  return -1;
}

using Entry = int (*)(char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*,
                      char*);

class ListAndMetricEndToEnd : public ::testing::Test {
 protected:
  // The work folder holds OUT, where the document and side files are written and the PDF is read
  // back, and copies of three files from the installed program folder.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("s6e2e_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "OUT");
    const fs::path program = fs::path(PROGRAM_FOLDER) / "OrvelPDF";
    for (const char* f : {"COMUNI.DAT", "COMUNI.IDX", "Kalvero.tif"}) fs::copy_file(program / f, dir_ / f);
    // RTLD_NOW resolves every symbol of the library here, so a missing one fails in SetUp rather
    // than in the middle of a test.
    handle_ = dlopen((program / "Qlprtx.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    // A failed ASSERT in SetUp ends the test before its body runs.
    ASSERT_NE(handle_, nullptr) << dlerror();
    entry_ = reinterpret_cast<Entry>(dlsym(handle_, "QLPRTX"));
    ASSERT_NE(entry_, nullptr);
  }
  void TearDown() override {
    // Only a loaded library is closed, so a SetUp that failed at dlopen leaves nothing to close.
    if (handle_) dlclose(handle_);
    fs::remove_all(dir_);
  }

  // Prints document 951 of kind 'A'; returns the engine's result and the status.
  int print(std::string* status) { return print(testsupport::document("951", false, 1), status); }
  // Writes the document as OUT/NC<kind>951.DAT, e.g. "NCA951.DAT" for kind 'A', and calls the
  // entry with fixed-width buffers that carry no terminating null. The code buffer is "951"
  // whatever records are passed. Returns the entry's result, puts the four status characters in
  // status, and keeps the 170-character message in message_ for the tests' failure output.
  int print(const std::vector<std::string>& document, std::string* status, char kindLetter = 'A') {
    testsupport::writeRecords(dir_ / "OUT" / (std::string("NC") + kindLetter + "951.DAT"), document);
    char mode[3], folder[256], screen[3], kind[1], code[3], reserved[1], message[170], st[4], error[4];
    char counts[5][2];
    // The 256-character folder field is all blanks except the work folder's path and trailing
    // slash at its start.
    std::memset(folder, ' ', sizeof folder);
    const std::string f = dir_.string() + "/";
    std::memcpy(folder, f.data(), f.size());
    std::memcpy(mode, "SP0", 3);
    std::memset(screen, ' ', 3);
    kind[0] = kindLetter;
    std::memcpy(code, "951", 3);
    reserved[0] = ' ';
    std::memset(message, ' ', sizeof message);
    // Status and error start at "0000", the value the tests take as success.
    std::memcpy(st, "0000", 4);
    std::memcpy(error, "0000", 4);
    // Five two-character count fields, each "00".
    for (auto& c : counts) std::memcpy(c, "00", 2);
    const int rc = entry_(mode, folder, screen, kind, code, reserved, message, st, error, counts[0], counts[1],
                          counts[2], counts[3], counts[4]);
    *status = std::string(st, 4);
    message_ = std::string(message, 170);
    return rc;
  }
  // Every page of the print, the side files' pages included, is read from the one PDF in OUT.
  std::vector<Page> pages() { return readWords(dir_ / "OUT" / "Orvel.PDF"); }
  // Every page's footer total must equal the number of pages actually read.
  void expectTotals(const std::vector<Page>& p) {
    for (std::size_t i = 0; i < p.size(); ++i)
      EXPECT_EQ(printedTotal(p[i]), static_cast<int>(p.size())) << "page " << i + 1;
  }

  fs::path dir_;
  void* handle_ = nullptr;
  Entry entry_ = nullptr;
  std::string message_;
};

// A metric-data record for one unit, with model "001" at positions 4-6; the tests rewrite those
// positions to move a record to another model. Twenty 14-character room slots start at position
// 19: the first `rooms` slots take the templates in order plus "0300", and the rest take a blank
// and thirteen zeros. rooms must stay at most 4, since slots has four entries.
std::string metricUnit(const char* unit, int rooms) {
  RecordBuilder r;
  r.at(0, "0951").at(4, "001").at(7, "U").at(8, unit).at(11, "00000").at(16, "1").at(17, "T1");
  const char* slots[] = {"A001200270", "H000350149", "B010000300", "C000450300"};
  for (int k = 0; k < 20; ++k) r.at(19 + 14 * k, k < rooms ? std::string(slots[k]) + "0300" : " 0000000000000");
  return r;
}

// One 500-character sub-unit list line on the given sheet, with n as a four-digit sub-unit number:
// n = 7 gives "0007".
std::string listLine(const char* sheet, int n) {
  char sub[8];
  std::snprintf(sub, sizeof sub, "%04d", n);
  return RecordBuilder(500)
      .at(0, "001")
      .at(8, "007").at(11, sheet).at(15, "001230005").at(24, sub).at(28, "VIA ROMA").at(78, "000012")
      .at(84, "0001").at(96, "01").at(98, "005").at(101, "APPARTAMENTO AL PRIMO PIANO CON CANTINA E GARAGE")
      .at(401, "00000042").at(409, "01022024")
      .line();
}

TEST_F(ListAndMetricEndToEnd, MetricAndListPagesAtTheirPlacesWithTheirPagesCounted) {
  std::vector<std::string> metric;
  // The first unit takes two rows, the others one: the sixth starts page 2.
  for (const char* u : {"001", "002", "003", "004", "005", "006", "007"})
    metric.push_back(metricUnit(u, std::strcmp(u, "001") == 0 ? 4 : 3));
  // For a kind 'A' print of document 951, metric data is read from OUT/NMA951.DAT and the list
  // from OUT/EPA951.DAT.
  testsupport::writeRecords(dir_ / "OUT" / "NMA951.DAT", metric);
  std::vector<std::string> list;
  // Thirty lines on sheet "0012", then ten on "0099".
  for (int n = 1; n <= 30; ++n) list.push_back(listLine("0012", n));
  for (int n = 31; n <= 40; ++n) list.push_back(listLine("0099", n));
  testsupport::writeRecords(dir_ / "OUT" / "EPA951.DAT", list);

  std::string status;
  ASSERT_EQ(print(&status), 0) << message_;
  EXPECT_EQ(status, "0000");
  const auto p = pages();
  // At least room for the two metric and three list pages counted below.
  ASSERT_GE(p.size(), 5u);
  expectTotals(p);

  std::vector<std::size_t> metricPages, listPages;
  for (std::size_t i = 0; i < p.size(); ++i) {
    // A heading word sorts each page: "LEGENDA" marks metric pages and "DESCRIZIONE" marks list
    // pages.
    if (has(p[i], "LEGENDA")) metricPages.push_back(i);
    if (has(p[i], "DESCRIZIONE")) listPages.push_back(i);
  }
  ASSERT_EQ(metricPages.size(), 2u);
  // Lines of two rows: twenty on the first page, the rest of the first group
  // and the second group's block on the second, whose ninth line runs over.
  ASSERT_EQ(listPages.size(), 3u);
  // Every metric page comes before the first list page.
  EXPECT_LT(metricPages.back(), listPages.front());

  const Page& m = p[metricPages[0]];
  EXPECT_TRUE(at(m, "Unita'", 105, 2500));
  EXPECT_TRUE(at(m, "1", 426, 2500));
  EXPECT_TRUE(at(m, "12", 526, 2450));  // the unit's foglio from the document
  EXPECT_TRUE(at(m, "34", 839, 2450));
  EXPECT_TRUE(at(m, "A1", 150, 2300));
  EXPECT_TRUE(at(m, "120", 426, 2300));
  EXPECT_TRUE(at(m, "SI", 1250, 2300));
  EXPECT_TRUE(at(m, "45", 439, 2250));
  EXPECT_TRUE(at(p[metricPages[1]], "6", 426, 2500));

  const Page& l = p[listPages[0]];
  EXPECT_TRUE(at(l, "BOLZANO", 70, 2400));
  // Sheet "0012" is expected as "12" in the group heading.
  EXPECT_TRUE(at(l, "12", 1132, 2400));
  // "001230005" is expected as "123/5", and "01022024" as "01/02/2024".
  EXPECT_TRUE(at(l, "123/5", 1360, 2400));
  EXPECT_TRUE(at(l, "01/02/2024", 1850, 2400));
  // Sub-unit "0001" is expected as "1" on the first line's row.
  EXPECT_TRUE(at(l, "1", 93, 2300));
  EXPECT_TRUE(at(l, "VIA", 135, 2300));
  EXPECT_TRUE(at(l, "APPARTAMENTO", 1500, 2300));
  EXPECT_TRUE(at(p[listPages[1]], "12", 1132, 2400));  // the group repeated
  // The second group's heading, lower on the second list page.
  EXPECT_TRUE(at(p[listPages[1]], "99", 1132, 1250));
  EXPECT_TRUE(at(p[listPages[2]], "99", 1132, 2400));
  EXPECT_TRUE(at(p[listPages[2]], "39", 77, 2300));  // the line printed again
  EXPECT_TRUE(at(p[listPages[2]], "CON", 1500, 2300));
  const Page& last = p[listPages.back()];
  EXPECT_TRUE(has(last, "TECNICO"));
  EXPECT_TRUE(has(last, "VRDNNA75B41A952K"));
}

// Only the first run of the model's records prints: records of a model the
// document does not have, and the model's records after them, add no page.
TEST_F(ListAndMetricEndToEnd, MetricRecordsPastTheModelsRunCountNoPage) {
  // A copy of unit 001 moved to model 002 sits second, so the first run of model 001 is one record
  // long; units 002-007 of model 001 come after it.
  std::string other = metricUnit("001", 3);
  other.replace(4, 3, "002");
  std::vector<std::string> metric = {metricUnit("001", 3), other};
  for (const char* u : {"002", "003", "004", "005", "006", "007"}) metric.push_back(metricUnit(u, 3));
  testsupport::writeRecords(dir_ / "OUT" / "NMA951.DAT", metric);
  std::string status;
  ASSERT_EQ(print(&status), 0) << message_;
  EXPECT_EQ(status, "0000");
  const auto p = pages();
  expectTotals(p);
  std::size_t metricPages = 0;
  for (const Page& page : p) metricPages += has(page, "LEGENDA") ? 1 : 0;
  // Only one metric page is printed.
  EXPECT_EQ(metricPages, 1u);
}

// Building-form groups whose records are of any type, and metric records of
// several models in runs: whatever the driver prints, every footer's total is
// the pages printed.
TEST_F(ListAndMetricEndToEnd, GeneratedGroupsAndMetricRunsKeepEveryFootersTotal) {
  // A fixed seed makes the sixteen generated documents the same on every run, so a failure can be
  // reproduced.
  std::mt19937 rng(11);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const char types[] = {'B', 'H', 'M', 'P', 'L', 'O', 'X'};
  int checked = 0;
  for (int d = 0; d < 16; ++d) {
    SCOPED_TRACE("document " + std::to_string(d));
    auto document = testsupport::document("951", false, 1);
    // Zero to fourteen G records after the document, each of a random type from the list, half of
    // them with "001" at position 18.
    const int records = pick(0, 14);
    for (int i = 1; i <= records; ++i) {
      char n[12];
      std::snprintf(n, sizeof n, "%03d", i);
      RecordBuilder r;
      r.key("951", "001", 'G', n).type(types[pick(0, 6)]);
      if (pick(0, 1)) r.at(18, "001");
      document.push_back(r);
    }
    std::vector<std::string> metric;
    // Zero to sixteen units of zero to four rooms each; about one in four is moved to model 002,
    // breaking model 001's run.
    const int units = pick(0, 16);
    for (int u = 1; u <= units; ++u) {
      char n[12];
      std::snprintf(n, sizeof n, "%03d", u);
      std::string m = metricUnit(n, pick(0, 4));
      if (pick(0, 3) == 0) m.replace(4, 3, "002");
      metric.push_back(m);
    }
    testsupport::writeRecords(dir_ / "OUT" / "NMA951.DAT", metric);
    std::string status;
    // The result is not checked here; only a print with status "0000" is examined.
    print(document, &status);
    if (status != "0000") continue;  // a group cut short by the file's end
    expectTotals(pages());
    ++checked;
  }
  // At least half of the documents must print cleanly, so the test cannot pass by skipping them
  // all.
  EXPECT_GE(checked, 8);
}

// A variation's later models: each one's forms and metric records print
// after the first model's, and the total counts them.
TEST_F(ListAndMetricEndToEnd, AVariationsLaterModelsKeepEveryFootersTotal) {
  std::mt19937 rng(5);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const char types[] = {'B', 'H', 'M', 'P', 'L', 'O', 'X'};
  const char* models[] = {"000", "001", "002"};
  int checked = 0;
  for (int d = 0; d < 10; ++d) {
    SCOPED_TRACE("document " + std::to_string(d));
    // A variation document, with true as the second argument and "002" as the last; the G records
    // below are spread over models 000, 001 and 002.
    auto document = testsupport::document("951", true, 1, "002");
    for (int m = 0; m < 3; ++m) {
      const int records = pick(0, 8);
      for (int i = 1; i <= records; ++i) {
        char n[12];
        std::snprintf(n, sizeof n, "%03d", i);
        RecordBuilder r;
        r.key("951", models[m], 'G', n).type(types[pick(0, 6)]);
        if (pick(0, 1)) r.at(18, "001");
        document.push_back(r);
      }
    }
    std::vector<std::string> metric;
    for (int u = 1; u <= pick(0, 10); ++u) {
      char n[12];
      std::snprintf(n, sizeof n, "%03d", u);
      std::string m = metricUnit(n, pick(0, 4));
      // Each metric unit is given one of the three models at random.
      m.replace(4, 3, models[pick(0, 2)]);
      metric.push_back(m);
    }
    // A kind 'V' print reads OUT/NMV951.DAT, and print writes the document to OUT/NCV951.DAT.
    testsupport::writeRecords(dir_ / "OUT" / "NMV951.DAT", metric);
    std::string status;
    print(document, &status, 'V');
    if (status != "0000") continue;
    expectTotals(pages());
    ++checked;
  }
  // At least five of the ten documents must print cleanly.
  EXPECT_GE(checked, 5);
}

// A new building of two models, and a third past the header's count that
// the driver does not print: the total counts what is printed.
TEST_F(ListAndMetricEndToEnd, ModelsUpToTheHeadersCountKeepEveryFootersTotal) {
  std::mt19937 rng(3);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const char types[] = {'B', 'H', 'M', 'P', 'L', 'O', 'X'};
  const char* models[] = {"001", "002", "003"};
  int checked = 0;
  for (int d = 0; d < 8; ++d) {
    SCOPED_TRACE("document " + std::to_string(d));
    // Three copies of the same base document, each with positions 4-6 of every record rewritten to
    // its model and followed by that model's G records.
    std::vector<std::string> document;
    for (const char* model : models) {
      for (std::string r : testsupport::document("951", false, 1, "002")) {
        r.replace(4, 3, model);
        document.push_back(r);
      }
      const int records = pick(0, 8);
      for (int i = 1; i <= records; ++i) {
        char n[12];
        std::snprintf(n, sizeof n, "%03d", i);
        RecordBuilder r;
        r.key("951", model, 'G', n).type(types[pick(0, 6)]);
        if (pick(0, 1)) r.at(18, "001");
        document.push_back(r);
      }
    }
    std::vector<std::string> metric;
    for (int u = 1; u <= pick(0, 10); ++u) {
      char n[12];
      std::snprintf(n, sizeof n, "%03d", u);
      std::string m = metricUnit(n, pick(0, 4));
      // Metric units go to any of the three models, the third included.
      m.replace(4, 3, models[pick(0, 2)]);
      metric.push_back(m);
    }
    testsupport::writeRecords(dir_ / "OUT" / "NMA951.DAT", metric);
    std::string status;
    print(document, &status);
    if (status != "0000") continue;
    expectTotals(pages());
    ++checked;
  }
  // At least four of the eight documents must print cleanly.
  EXPECT_GE(checked, 4);
}

TEST_F(ListAndMetricEndToEnd, EmptyOrMissingSideFilesLeaveTheirPagesOut) {
  std::string status;
  // The first print, with no list or metric file in OUT, sets the plain page count.
  ASSERT_EQ(print(&status), 0) << message_;
  const auto plain = pages();
  ASSERT_FALSE(plain.empty());
  expectTotals(plain);

  // An empty list file is no failure; nothing of the model's metric data.
  testsupport::writeRecords(dir_ / "OUT" / "EPA951.DAT", {});
  // Side files with no records; they stay in OUT for the second print.
  testsupport::writeRecords(dir_ / "OUT" / "NMA951.DAT", {});
  ASSERT_EQ(print(&status), 0) << message_;
  EXPECT_EQ(status, "0000");
  const auto p = pages();
  // Empty side files add no page to the plain print.
  EXPECT_EQ(p.size(), plain.size());
  expectTotals(p);
}

}  // namespace
