// The engine's output held against golden files, for reworking the engine
// without moving a word: a corpus of documents (every printer, kinds A and V,
// lists over pages, metric pages, previous documents, blank forms) printed
// by the installed engine, called as the maker calls it; each PDF read back
// with pdftotext -bbox and compared, text and place of every word, with
// expected/<case>.txt beside this file. Only the footer's date and time are
// masked: everything else, the check code included, is the same on every run.
//
// A change meant to move the output rewrites the files on purpose, and the
// diff is reviewed before it is committed:
//   PELORIN_GOLDEN_UPDATE=1 ctest --test-dir build/test -R Golden
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "engine/GeneratedDocuments.h"
#include "engine/SampleDocuments.h"
#include "engine/support/InstalledEngine.h"
#include "engine/support/PdfText.h"
#include "engine/support/RecordBuilder.h"

#ifndef GOLDEN_FOLDER
#error "GOLDEN_FOLDER must name the folder of the golden files"
#endif

namespace {

namespace fs = std::filesystem;
using testsupport::threeDigits;

// One call of the engine and the files it reads from OUT/.
struct Job {
  std::string mode = "SP0";
  char kind = 'A';
  std::string code = "950";
  std::vector<std::string> document;  // NC<kind><code>.DAT
  std::vector<std::string> metric;    // NM<kind><code>.DAT
  std::vector<std::string> list;      // EP<kind><code>.DAT
  std::vector<std::string> previous;  // NCP<code>.DAT
};

struct Case {
  const char* name;
  Job (*make)();
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

Job generatedForm(char kind, unsigned seed) {
  Job j;
  j.kind = kind;
  std::mt19937 rng(seed);
  j.document = testsupport::generatedForm(rng, kind, j.code);
  return j;
}

Job blankForm(const char* mode) {
  Job j;
  j.mode = mode;
  return j;
}

// Metric units of one to four rooms, then a unit filed as forty records of
// one room each, which runs over a page of its own.
std::vector<std::string> metricUnits(const std::string& code) {
  std::vector<std::string> metric;
  for (int u = 1; u <= 7; ++u)
    metric.push_back(testsupport::metricUnit(code, threeDigits(u).c_str(), 1 + u % 4));
  for (int r = 0; r < 40; ++r) metric.push_back(testsupport::metricUnit(code, "008", 1));
  return metric;
}

const Case kCases[] = {
    // Unified forms of random shape: lists, common parts and notes over pages.
    {"form_a_1", [] { return generatedForm('A', 11); }},
    {"form_a_2", [] { return generatedForm('A', 12); }},
    {"form_a_3", [] { return generatedForm('A', 13); }},
    {"form_v_1", [] { return generatedForm('V', 21); }},
    {"form_v_2", [] { return generatedForm('V', 22); }},
    // The building forms: 1NB (groups B and H), 2NB (groups M and P).
    {"building_1nb",
     [] {
       Job j;
       j.document = testsupport::buildingDocument(j.code.c_str(), "001", 1);
       return j;
     }},
    {"building_2nb",
     [] {
       Job j;
       j.document = testsupport::companyDocument(j.code.c_str(), "001", 1);
       return j;
     }},
    // Metric pages and the sub-unit list after a small form.
    {"metric_and_list_a",
     [] {
       Job j;
       j.document = testsupport::document(j.code, false, 1);
       j.metric = metricUnits(j.code);
       for (int n = 1; n <= 30; ++n) j.list.push_back(testsupport::listLine("0012", n));
       for (int n = 31; n <= 40; ++n) j.list.push_back(testsupport::listLine("0099", n));
       return j;
     }},
    {"metric_v",
     [] {
       Job j;
       j.kind = 'V';
       j.document = testsupport::document(j.code, true, 2, "000");
       j.metric = metricUnits(j.code);
       for (auto& r : j.metric) r.replace(4, 3, "000");
       return j;
     }},
    // A variation with its previous documents, drawn at random.
    {"previous_v",
     [] {
       Job j;
       j.kind = 'V';
       j.document = testsupport::document(j.code, true, 1, "000");
       std::mt19937 rng(31);
       for (int d = 0; d < 3; ++d) testsupport::generatedPreviousDocument(rng, d, j.previous);
       return j;
     }},
    {"blank_sa2", [] { return blankForm("SA2"); }},
    {"blank_sa3", [] { return blankForm("SA3"); }},
    {"blank_sa4", [] { return blankForm("SA4"); }},
    {"blank_sa5", [] { return blankForm("SA5"); }},
    {"blank_sa8", [] { return blankForm("SA8"); }},
};

// Words the golden files write by a name: the units list's heading "Part. sp" "ec."
// comes back from pdftotext as two words, and its second one is kept out of the
// files' text as the engine's source keeps it (two adjacent literals). The name
// stands for that exact word only, so any change to it still shows.
const std::pair<std::string, std::string> kNamedWords[] = {
    {"sp"
     "ec.",
     "[Part.~2]"}};

std::string goldenWord(const std::string& word) {
  for (const auto& [printed, name] : kNamedWords)
    if (word == printed) return name;
  return word;
}

// The words of every page, one a line: "x y text", x the left edge and y the
// bottom of the word's box, in points from the top-left corner. The footer's
// date and time (y 80) are masked.
std::string goldenText(const std::vector<pdftext::Page>& pages) {
  static const std::regex date(R"(\d\d/\d\d/\d\d:)"), time(R"(\d\d\.\d\d\.\d\d)");
  std::string out;
  char place[64];
  for (std::size_t p = 0; p < pages.size(); ++p) {
    out += "page " + std::to_string(p + 1) + "\n";
    for (const auto& w : pages[p]) {
      std::string text = w.text;
      if (pdftext::onLine(w, 80))
        text = std::regex_replace(std::regex_replace(text, date, "dd/mm/yy:"), time, "hh.mm.ss");
      std::snprintf(place, sizeof place, "%.1f %.1f ", w.xMin, w.yMax);
      out += place + goldenWord(text) + "\n";
    }
  }
  return out;
}

std::vector<std::string> linesOf(const std::string& s) {
  std::vector<std::string> lines;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

class Golden : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("golden_" + std::string(GetParam().name) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "OUT");
    for (const char* f : {"COMUNI.DAT", "COMUNI.IDX", "Kalvero.tif"})
      fs::copy_file(enginetest::makerFolder() / f, dir_ / f);
    ASSERT_TRUE(engine_.load());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Prints the job; the PDF's golden text.
  std::string render(const Job& j) {
    const std::string kind(1, j.kind);
    const fs::path out = dir_ / "OUT";
    if (!j.document.empty()) testsupport::writeRecords(out / ("NC" + kind + j.code + ".DAT"), j.document);
    if (!j.metric.empty()) testsupport::writeRecords(out / ("NM" + kind + j.code + ".DAT"), j.metric);
    if (!j.list.empty()) testsupport::writeRecords(out / ("EP" + kind + j.code + ".DAT"), j.list);
    if (!j.previous.empty()) testsupport::writeRecords(out / ("NCP" + j.code + ".DAT"), j.previous);
    enginetest::EngineCall c;
    c.mode = j.mode;
    if (j.mode == "SP0") {
      c.kind = kind;
      c.code = j.code;
    }
    EXPECT_EQ(engine_.call(dir_, c), 0) << c.message;
    EXPECT_EQ(c.status, "0000") << c.message;
    const fs::path pdf = out / "Orvel.PDF";
    if (!fs::exists(pdf)) {
      ADD_FAILURE() << "no PDF";
      return {};
    }
    return goldenText(pdftext::readWords(pdf));
  }

  fs::path dir_;
  enginetest::InstalledEngine engine_;
};

TEST_P(Golden, PrintsAsTheGoldenFileHoldsIt) {
  const Case& c = GetParam();
  const std::string actual = render(c.make());
  ASSERT_FALSE(actual.empty());
  const fs::path golden = fs::path(GOLDEN_FOLDER) / (std::string(c.name) + ".txt");
  if (const char* update = std::getenv("PELORIN_GOLDEN_UPDATE"); update && std::string(update) == "1") {
    std::ofstream(golden, std::ios::binary | std::ios::trunc) << actual;
    std::printf("rewritten: %s\n", golden.c_str());
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden << " is missing; PELORIN_GOLDEN_UPDATE=1 writes it";
  const auto expected = linesOf(pdftext::readAll(golden));
  const auto got = linesOf(actual);
  // The first lines that differ, enough to see what moved.
  int shown = 0;
  for (std::size_t i = 0; i < std::max(expected.size(), got.size()) && shown < 10; ++i) {
    const std::string e = i < expected.size() ? expected[i] : "(none)";
    const std::string g = i < got.size() ? got[i] : "(none)";
    if (e == g) continue;
    ADD_FAILURE() << golden.filename().string() << " line " << i + 1 << ": expected \"" << e
                  << "\", printed \"" << g << "\"";
    ++shown;
  }
  EXPECT_EQ(got.size(), expected.size()) << "lines";
}

INSTANTIATE_TEST_SUITE_P(Corpus, Golden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
