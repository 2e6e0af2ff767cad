// A variation with two previous documents printed by the installed engine,
// called by name as the maker calls it, and read back with pdftotext.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/SampleDocuments.h"
#include "engine/support/RecordBuilder.h"

namespace fs = std::filesystem;
using testsupport::RecordBuilder;

namespace {

struct Word {
  double xMin, yMin, xMax, yMax;
  std::string text;
};
using Page = std::vector<Word>;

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
    if (m.str(0) == "<page ") pages.emplace_back();
    else if (!pages.empty())
      pages.back().push_back({std::stod(m.str(1)), std::stod(m.str(2)), std::stod(m.str(3)), std::stod(m.str(4)), m.str(5)});
  }
  return pages;
}

double px(double units) { return units * 72.0 / 254.0; }
double baseline(double y) { return (2950.0 - y) * 72.0 / 254.0; }

bool at(const Page& page, const std::string& text, int x, int y) {
  for (const Word& w : page)
    if (w.text == text && std::fabs(w.xMin - px(x)) < 1.0 && w.yMin - 0.5 <= baseline(y) &&
        baseline(y) <= w.yMax + 0.5)
      return true;
  return false;
}

// The page number and total of the footer "pag. N di M" (y 40, right of x 1700).
std::pair<int, int> footer(const Page& page) {
  std::vector<const Word*> line;
  for (const Word& w : page)
    if (w.xMin >= px(1700) - 1 && w.yMin - 0.5 <= baseline(40) && baseline(40) <= w.yMax + 0.5) line.push_back(&w);
  std::sort(line.begin(), line.end(), [](const Word* a, const Word* b) { return a->xMin < b->xMin; });
  std::vector<std::string> t;
  for (const Word* w : line) t.push_back(w->text);
  if (t.size() != 4 || t[0] != "pag." || t[2] != "di") return {-1, -1};
  return {std::stoi(t[1]), std::stoi(t[3])};
}

int pageWith(const std::vector<Page>& pages, const std::string& text, int x, int y) {
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (at(pages[i], text, x, y)) return static_cast<int>(i) + 1;
  return 0;
}

using Entry = int (*)(char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*,
                      char*, char*);

class PreviousEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("pd_e2e_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "OUT");
    const fs::path prog = fs::path(PROGRAM_FOLDER) / "OrvelPDF";
    for (const char* f : {"COMUNI.DAT", "COMUNI.IDX", "Kalvero.tif"}) fs::copy_file(prog / f, dir_ / f);
    handle_ = dlopen((prog / "Qlprtx.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    entry_ = reinterpret_cast<Entry>(dlsym(handle_, "QLPRTX"));
    ASSERT_NE(entry_, nullptr);
  }
  void TearDown() override {
    if (handle_) dlclose(handle_);
    if (!std::getenv("PD_KEEP")) fs::remove_all(dir_);
  }
  // One job of kind 'V', code 777; returns the status.
  std::string print() {
    std::string mode = "SP0", folder = dir_.string() + "/", prefix = "   ", kind = "V", code = "777", reserved = " ";
    folder.resize(256, ' ');
    std::string message(170, ' '), status = "    ", screen = "    ";
    std::string counts[5] = {"00", "00", "00", "00", "00"};
    entry_(mode.data(), folder.data(), prefix.data(), kind.data(), code.data(), reserved.data(), message.data(),
           status.data(), screen.data(), counts[0].data(), counts[1].data(), counts[2].data(), counts[3].data(),
           counts[4].data());
    message_ = message;
    return status;
  }

  fs::path dir_;
  void* handle_ = nullptr;
  Entry entry_ = nullptr;
  std::string message_;
};

RecordBuilder rec(char kind, const char* code, char letter, const char* number, char type, const char* rest = "00000") {
  return RecordBuilder().key(code, "001", letter, number, kind).type(type).at(11, rest);
}

TEST_F(PreviousEndToEnd, TwoPreviousDocumentsNewestFirstAndEveryFooterTotalIsThePagesPrinted) {
  testsupport::writeRecords(dir_ / "OUT" / "NCV777.DAT", testsupport::document("777", true, 1, "000"));
  std::vector<std::string> archive;
  // A new building of 2018: holders enough for a second page, deeds, technician.
  archive.push_back(rec('A', "500", 'A', "001", '1').at(17, "10052018").at(28, "000120").at(69, "1")
                        .at(100, "012").at(286, "0"));
  for (int i = 1; i <= 12; ++i) {
    char n[4];
    std::snprintf(n, sizeof n, "%03d", i);
    archive.push_back(rec('A', "500", 'B', n, '2').at(24, "BIANCHI").at(74, "LUCA").at(159, "M")
                          .at(179, "000").at(249, "01 "));
  }
  archive.push_back(rec('A', "500", 'C', "001", '3').at(28, "0012").at(32, "000450000"));
  archive.push_back(rec('A', "500", 'Z', "001", '9').at(17, "NOTE A").at(268, "X")
                        .at(85, "001001NOTAIO VERDI        A952BZ000777ATC010520180000010105" "18")
                        .at(144, "000").at(283, "ING. NERI"));
  // A variation of 2021 with one holder and one unit with references.
  archive.push_back(rec('V', "600", 'A', "001", '1').at(17, "20062021").at(56, "1").at(85, "001"));
  archive.push_back(rec('V', "600", 'B', "001", '2').at(24, "ROSSI").at(74, "ANNA").at(159, "F")
                        .at(179, "000").at(249, "01 "));
  archive.push_back(rec('V', "600", 'C', "001", '3').at(28, "0007").at(32, "000880000"));
  archive.push_back(rec('V', "600", 'C', "001", '4', "00001").at(17, "   0007000890000    "));
  archive.push_back(rec('V', "600", 'Z', "001", '9').at(17, "NOTE V").at(283, "GEOM. ROSSI"));
  std::reverse(archive.begin(), archive.end());  // the engine sorts it
  testsupport::writeRecords(dir_ / "OUT" / "NCP777.DAT", archive);

  ASSERT_EQ(print(), "0000") << message_;
  fs::path pdf = dir_ / "OUT" / "Orvel.PDF";
  if (!fs::exists(pdf)) pdf = dir_ / "OUT" / "Orvel.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  const auto pages = readWords(pdf);
  const int total = static_cast<int>(pages.size());
  ASSERT_GE(total, 4);
  for (int n = 1; n <= total; ++n) {
    SCOPED_TRACE("page " + std::to_string(n));
    EXPECT_EQ(footer(pages[n - 1]), std::make_pair(n, total));
  }
  // The variation of 2021 first, under its Quadro B, then the new building.
  // The variation's own form first; the previous documents follow.
  const int v = pageWith(pages, "PREALLINEAMENTO", 1094, 2580);
  ASSERT_EQ(v, 2);
  const int a = v + 1;
  EXPECT_TRUE(at(pages[v - 1], "DOCUMENTO", 800, 2580));
  EXPECT_TRUE(at(pages[v - 1], "Denuncia", 300, 2500));
  EXPECT_TRUE(at(pages[v - 1], "divisione", 308, 2300));
  EXPECT_TRUE(at(pages[v - 1], "Ditta", 300, 2060));
  EXPECT_TRUE(at(pages[v - 1], "Rossi", 105, 1960));
  EXPECT_TRUE(at(pages[a - 1], "Dichiarazione", 300, 2500));
  EXPECT_TRUE(at(pages[a - 1], "Nuova", 300, 2400));
  EXPECT_TRUE(at(pages[a - 1], "Bianchi", 105, 1960));
  // Nine holders on the first page, the rest below the title strip of the next.
  EXPECT_TRUE(at(pages[a], "Ditta", 300, 2110 + 340));
  EXPECT_TRUE(at(pages[a], "Bianchi", 105, 2060 + 340 - 50));
  EXPECT_FALSE(fs::exists(dir_ / "OUT" / "NCP777.ARW"));
}

}  // namespace
