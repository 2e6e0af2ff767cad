// A variation with two previous documents printed by the installed engine,
// called by name as the maker calls it, and read back with pdftotext.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/SampleDocuments.h"
#include "engine/support/InstalledEngine.h"
#include "engine/support/PdfText.h"
#include "engine/support/RecordBuilder.h"

namespace fs = std::filesystem;
using pdftext::at;
using pdftext::Page;
using testsupport::RecordBuilder;

namespace {

int pageWith(const std::vector<Page>& pages, const std::string& text, int x, int y) {
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (at(pages[i], text, x, y)) return static_cast<int>(i) + 1;
  return 0;
}

class PreviousEndToEnd : public enginetest::EngineTest {
 protected:
  PreviousEndToEnd() : EngineTest({"COMUNI.DAT", "COMUNI.IDX", "Kalvero.tif"}, "PD_KEEP") {}
  // One job of kind 'V', code 777; returns the status.
  std::string print() {
    enginetest::EngineCall c;
    c.kind = "V";
    c.code = "777";
    c.status = "    ";
    c.error = "    ";
    call(c);
    message_ = c.message;
    return c.status;
  }

  std::string message_;
};

RecordBuilder rec(char kind, const char* code, char letter, const char* number, char type,
                  const char* rest = "00000") {
  return RecordBuilder().key(code, "001", letter, number, kind).type(type).at(11, rest);
}

TEST_F(PreviousEndToEnd, TwoPreviousDocumentsNewestFirstAndEveryFooterTotalIsThePagesPrinted) {
  testsupport::writeRecords(dir_ / "OUT" / "NCV777.DAT", testsupport::document("777", true, 1, "000"));
  std::vector<std::string> archive;
  // A new building of 2018: holders enough for a second page, deeds, technician.
  archive.push_back(rec('A', "500", 'A', "001", '1')
                        .at(17, "10052018")
                        .at(28, "000120")
                        .at(69, "1")
                        .at(100, "012")
                        .at(286, "0"));
  for (int i = 1; i <= 12; ++i) {
    char n[4];
    std::snprintf(n, sizeof n, "%03d", i);
    archive.push_back(rec('A', "500", 'B', n, '2')
                          .at(24, "BIANCHI")
                          .at(74, "LUCA")
                          .at(159, "M")
                          .at(179, "000")
                          .at(249, "01 "));
  }
  archive.push_back(rec('A', "500", 'C', "001", '3').at(28, "0012").at(32, "000450000"));
  archive.push_back(rec('A', "500", 'Z', "001", '9')
                        .at(17, "NOTE A")
                        .at(268, "X")
                        .at(85,
                            "001001NOTAIO VERDI        A952BZ000777ATC010520180000010105"
                            "18")
                        .at(144, "000")
                        .at(283, "ING. NERI"));
  // A variation of 2021 with one holder and one unit with references.
  archive.push_back(rec('V', "600", 'A', "001", '1').at(17, "20062021").at(56, "1").at(85, "001"));
  archive.push_back(rec('V', "600", 'B', "001", '2')
                        .at(24, "ROSSI")
                        .at(74, "ANNA")
                        .at(159, "F")
                        .at(179, "000")
                        .at(249, "01 "));
  archive.push_back(rec('V', "600", 'C', "001", '3').at(28, "0007").at(32, "000880000"));
  archive.push_back(rec('V', "600", 'C', "001", '4', "00001").at(17, "   0007000890000    "));
  archive.push_back(rec('V', "600", 'Z', "001", '9').at(17, "NOTE V").at(283, "GEOM. ROSSI"));
  std::reverse(archive.begin(), archive.end());  // the engine sorts it
  testsupport::writeRecords(dir_ / "OUT" / "NCP777.DAT", archive);

  ASSERT_EQ(print(), "0000") << message_;
  fs::path pdf = dir_ / "OUT" / "Orvel.PDF";
  if (!fs::exists(pdf)) pdf = dir_ / "OUT" / "Orvel.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  const auto pages = pdftext::readWords(pdf);
  const int total = static_cast<int>(pages.size());
  ASSERT_GE(total, 4);
  for (int n = 1; n <= total; ++n) {
    SCOPED_TRACE("page " + std::to_string(n));
    EXPECT_EQ(pdftext::pageAndTotal(pages[n - 1]), std::make_pair(n, total));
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
