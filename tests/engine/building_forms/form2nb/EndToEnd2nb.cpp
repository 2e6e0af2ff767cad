// The 2NB forms rendered by the installed OrvelPDF after a model's unified
// form, read back with pdftotext -bbox: values at their places (x_pt =
// x * 72/254, baseline (2950 - y) * 72/254) and the page total on every page.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/support/RecordBuilder.h"

namespace fs = std::filesystem;
using testsupport::RecordBuilder;

namespace {

// One word of pdftotext -bbox output: its box in points, with y growing down the page as pdftotext
// writes it, and its text exactly as it stands in the HTML.
struct Word {
  double xMin, yMin, xMax, yMax;
  std::string text;
};
using Page = std::vector<Word>;

// Runs pdftotext -bbox into an HTML file beside the PDF, reads it whole and scans it with one
// regex whose two alternatives match either a page's opening tag or a word element. Each "<page "
// match starts a new Page and each word joins the latest one. Words before the first page tag are
// dropped, and a missing or empty HTML file yields no pages.
std::vector<Page> readWords(const fs::path& pdf) {
  const fs::path html = pdf.string() + ".html";
  const std::string cmd = "pdftotext -bbox '" + pdf.string() + "' '" + html.string() + "'";
  // ASSERT_* cannot be used in a function that returns a value, so a failed command is only
  // recorded and the reads below carry on, finding no file and so no pages.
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
    // The page alternative captures no groups, so the whole match alone tells the two kinds apart.
    if (m.str(0) == "<page ") pages.emplace_back();
    else if (!pages.empty())
      pages.back().push_back({std::stod(m.str(1)), std::stod(m.str(2)), std::stod(m.str(3)),
                              std::stod(m.str(4)), m.str(5)});
  }
  return pages;
}

// Converts form units, 254 to the inch, to points, 72 to the inch: 280 units are 280 * 72 / 254 ≈
// 79.37 pt.
double px(double units) { return units * 72.0 / 254.0; }
// Maps a form y, which grows upward with 2950 at 0 pt, onto pdftotext's top-down points: y 2450
// gives 500 * 72 / 254 ≈ 141.73 pt.
double baseline(double y) { return (2950.0 - y) * 72.0 / 254.0; }

::testing::AssertionResult at(const std::vector<Page>& pages, int page, const std::string& text, int x,
                              int y) {
  // Pages are counted from 1 here; a page out of range fails instead of indexing past the vector.
  if (page < 1 || page > static_cast<int>(pages.size()))
    return ::testing::AssertionFailure() << "no page " << page;
  // Places where words with the same text were found, shown in the failure message.
  std::string near;
  for (const Word& w : pages[page - 1]) {
    if (w.text != text) continue;
    const double b = baseline(y);
    // A word matches when its left edge is within 1 pt of the expected x and the baseline lies
    // inside its box widened by 0.5 pt. For example, "A12" at (280, 2450) needs xMin between 78.37
    // and 80.37 and a box reaching 141.73 pt.
    if (std::fabs(w.xMin - px(x)) < 1.0 && w.yMin - 0.5 <= b && b <= w.yMax + 0.5)
      return ::testing::AssertionSuccess();
    near += " (" + std::to_string(w.xMin) + "," + std::to_string(w.yMax) + ")";
  }
  return ::testing::AssertionFailure() << "\"" << text << "\" not at (" << px(x) << ", " << baseline(y)
                                       << ") pt on page " << page << "; found at:" << near;
}

// Runs the installed maker with the data file as its only argument and sends its standard error to
// a .err file beside it. It copies that text into errors and returns the exit code, or -1 when the
// process did not exit normally.
int runMaker(const fs::path& argument, std::string* errors) {
  // PROGRAM_FOLDER is defined by the build.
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

// The page total of "pag. N di M" in a page's footer.
int printedTotal(const Page& page) {
  // The footer line sits at form y 40, that is 2910 * 72 / 254 ≈ 824.9 pt down the page.
  const double footer = baseline(40);
  // Scans the words in pdftotext's order for a "di" on the footer line and reads the next word as
  // the total. It returns -1 when there is no such "di" or when "di" is the last word; atoi gives
  // 0 for a non-numeric next word.
  for (std::size_t i = 0; i + 1 < page.size(); ++i)
    if (page[i].text == "di" && page[i].yMin - 0.5 <= footer && footer <= page[i].yMax + 0.5)
      return std::atoi(page[i + 1].text.c_str());
  return -1;
}

// Each test gets its own folder under the system temp directory, named by process id and test
// name. The folder holds the data file, the maker's .err file, the PDF and its HTML.
class Form2nbEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("f2nb_e2e_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left by an earlier run with the same process id and test name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Setting UF_KEEP_CALLS to any value keeps the folder.
    if (!std::getenv("UF_KEEP_CALLS")) fs::remove_all(dir_);  // kept for a look at the PDF
  }

  // Writes the records under name, runs the maker and reads back the PDF it leaves beside them,
  // named by the data file's stem plus ".PDF": "A0000931.dat" gives "A0000931.PDF". With no PDF it
  // records a failure and returns no pages, so the caller's page-count ASSERT stops the test.
  std::vector<Page> render(const std::string& name, const std::vector<std::string>& records) {
    const fs::path data = dir_ / name;
    testsupport::writeRecords(data, records);
    std::string errors;
    // A non-zero exit is reported with the maker's standard error, but the PDF is still looked
    // for.
    EXPECT_EQ(runMaker(data, &errors), 0) << errors;
    const fs::path pdf = dir_ / (data.stem().string() + ".PDF");
    if (!fs::exists(pdf)) {
      ADD_FAILURE() << "no PDF for " << name;
      return {};
    }
    return readWords(pdf);
  }
  fs::path dir_;
};

// A new building's model: its unified form, then the company site's form (an
// 'M' record, its detail and three estimate records) and a building body's
// form (a 'P' record and the two after it).
std::vector<std::string> companyDocument(const char* c, const char* m, int bodies) {
  // The fixed records, each keyed by c and m plus a letter and a sequence, come first in the order
  // shown; the building bodies' records follow them.
  std::vector<std::string> recs{
      RecordBuilder().key(c, m, 'A', "001").type('A')
          .at(17, "01022024").at(25, "NC ").at(71, "0").at(72, "0").at(74, "0").at(76, "001")
          .at(91, "001").at(94, "001").at(97, "001").at(100, "001").at(248, "0").at(334, "E2008"),
      RecordBuilder().key(c, m, 'I', "001").type('2')
          .at(24, "INDUSTRIE RIUNITE SPA").at(124, "ROMA").at(149, "RM").at(165, "01234567890")
          .at(179, "000").at(232, "000000001").at(241, "000001").at(249, "01 "),
      RecordBuilder().key(c, m, 'U', "001").type('3')
          .at(24, "C").at(28, "0012").at(32, "000340000").at(41, "0001").at(45, "VIA ROMA")
          .at(162, "D01"),
      RecordBuilder().key(c, m, 'N', "001").type('9').at(17, "STABILIMENTO"),
      RecordBuilder().key(c, m, 'M', "001").type('7')
          .at(17, "BIANCHI").at(41, "LUCIA").at(133, "VERDI").at(157, "PAOLO")
          .at(177, "VRDPLA70A01H501X").at(193, "03").at(195, "01234").at(200, "RM"),
      RecordBuilder().key(c, m, 'F', "001").type('M')
          .at(17, "A12").at(20, "0042").at(24, "001230045").at(62, "1975")
          .at(70, "STABILIMENTO PER LA PRODUZIONE DI LATERIZI").at(135, "1").at(137, "05"),
      RecordBuilder().key(c, m, 'F', "002").type('O')
          .at(17, "PRATO").at(201, "001234").at(274, "000123456").at(283, "00200")
          .at(288, "000006172").at(297, "0000000012345"),
      RecordBuilder().key(c, m, 'F', "003").type('O').at(17, "0")
          .at(18, "012CAPANNONPRODUZIONE          0015000012345" "00012345"),
      RecordBuilder().key(c, m, 'F', "004").type('O').at(17, "0"),
      RecordBuilder().key(c, m, 'F', "005").type('O').at(17, "0"),
  };
  // Three-digit zero-padded sequence: 4 gives "004".
  auto part = [](int n) {
    char s[8];
    std::snprintf(s, sizeof s, "%03d", n);
    return std::string(s);
  };
  // Body b takes G sequences 3b+1 to 3b+3, so three bodies use G001 to G009 with no gap or
  // overlap.
  for (int b = 0; b < bodies; ++b) {
    recs.push_back(RecordBuilder().key(c, m, 'G', part(3 * b + 1)).type('P')
                       .at(17, "00012").at(40, "0042").at(77, "MAGAZZINO").at(115, "1")
                       .at(178, "LATEROCEMENTO"));
    recs.push_back(RecordBuilder().key(c, m, 'G', part(3 * b + 2)).type('O').at(17, "003").at(41, "NOTE DEL CORPO"));
    recs.push_back(RecordBuilder().key(c, m, 'G', part(3 * b + 3)).type('O').at(17, "RISCALDAMENTO A GAS"));
  }
  return recs;
}

TEST_F(Form2nbEndToEnd, CompanySiteAndBuildingBodyFormsFollowTheUnifiedForm) {
  const auto pages = render("A0000931.dat", companyDocument("931", "001", 1));
  ASSERT_EQ(pages.size(), 4u);
  // Every footer must print the same total, not only the last page's.
  for (std::size_t p = 0; p < pages.size(); ++p) EXPECT_EQ(printedTotal(pages[p]), 4) << "page " << p + 1;

  // 2NB part I, page 1.
  EXPECT_TRUE(at(pages, 2, "A12", 280, 2450));
  EXPECT_TRUE(at(pages, 2, "42", 480 + 26, 2450));
  // The record's "001230045" is expected printed as "123/45".
  EXPECT_TRUE(at(pages, 2, "123/45", 630 + 52, 2450));
  EXPECT_TRUE(at(pages, 2, "1975", 350, 2200));
  EXPECT_TRUE(at(pages, 2, "STABILIMENTO", 120, 2000));
  EXPECT_TRUE(at(pages, 2, "LATERIZI", 120, 1920));
  EXPECT_TRUE(at(pages, 2, "X", 137, 1522));
  EXPECT_TRUE(at(pages, 2, "5", 713, 1460));
  EXPECT_TRUE(at(pages, 2, "PRATO", 1230, 2000));
  // "001234" from the second F record is expected as "1.234", with leading zeros gone and a dot
  // before the thousands.
  EXPECT_TRUE(at(pages, 2, "1.234", 1830 + 26, 1020));
  // 2NB part I, page 2.
  EXPECT_TRUE(at(pages, 3, "12.345,6", 1000 + 52, 810));
  EXPECT_TRUE(at(pages, 3, "12.345,6", 450 + 52, 605));
  // "00200" is expected as "0,0200".
  EXPECT_TRUE(at(pages, 3, "0,0200", 790, 605));
  EXPECT_TRUE(at(pages, 3, "123,45", 1550 + 143, 605));
  EXPECT_TRUE(at(pages, 3, "CAPANNON", 250, 2257));
  EXPECT_TRUE(at(pages, 3, "1.500", 1150 + 26, 2257));
  EXPECT_TRUE(at(pages, 3, "12.345", 1650 + 52, 2257));
  // 2NB part II.
  EXPECT_TRUE(at(pages, 4, "12", 110 + 39, 2400));
  EXPECT_TRUE(at(pages, 4, "42", 400 + 26, 2130));
  EXPECT_TRUE(at(pages, 4, "MAGAZZINO", 110, 1900));
  EXPECT_TRUE(at(pages, 4, "X", 1082, 2432));
  EXPECT_TRUE(at(pages, 4, "LATEROCEMENTO", 1510, 1800));
  EXPECT_TRUE(at(pages, 4, "3", 1870 + 26, 1050));
  EXPECT_TRUE(at(pages, 4, "NOTE", 105, 1000));
  EXPECT_TRUE(at(pages, 4, "RISCALDAMENTO", 105, 1500));
}

TEST_F(Form2nbEndToEnd, PageTotalCountsEveryBuildingBody) {
  // Three bodies add one part II page each to the three fixed pages, so there are six pages and
  // each footer's total is 6.
  const auto pages = render("A0000932.dat", companyDocument("932", "001", 3));
  ASSERT_EQ(pages.size(), 6u);
  for (std::size_t p = 0; p < pages.size(); ++p) EXPECT_EQ(printedTotal(pages[p]), 6) << "page " << p + 1;
  // Each body's part II carries the same name at the same place.
  for (int p = 4; p <= 6; ++p) EXPECT_TRUE(at(pages, p, "MAGAZZINO", 110, 1900));
}

// Each group takes its records by position: a building body's two records of
// type 'P' print no form of their own, and an 'H' group after the 2NB groups
// none at all; the footers' total stays the pages printed.
TEST_F(Form2nbEndToEnd, RecordsTakenByTheirGroupAddNoPage) {
  auto recs = companyDocument("933", "001", 1);
  // Makes the body's last two records type 'P' by rewriting position 16.
  recs[recs.size() - 2][16] = 'P';
  recs[recs.size() - 1][16] = 'P';
  // An 'H' group of two records placed after the 2NB groups.
  recs.push_back(RecordBuilder().key("933", "001", 'H', "001").type('H').at(17, "   0012"));
  recs.push_back(RecordBuilder().key("933", "001", 'H', "002").type('O'));
  const auto pages = render("A0000933.dat", recs);
  // Still four pages, as with one plain body: neither change adds a page.
  ASSERT_EQ(pages.size(), 4u);
  for (std::size_t p = 0; p < pages.size(); ++p) EXPECT_EQ(printedTotal(pages[p]), 4) << "page " << p + 1;
  EXPECT_TRUE(at(pages, 4, "MAGAZZINO", 110, 1900));
}

}  // namespace
