// Unified forms rendered by the installed OrvelPDF and read back with
// pdftotext -bbox: words at the form's positions (x_pt = x * 72/254, baseline
// (2950 - y) * 72/254), and the page total printed on every page.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/SampleDocuments.h"
#include "engine/support/InstalledEngine.h"
#include "engine/support/PdfText.h"
#include "engine/support/RecordBuilder.h"

using pdftext::at;
using pdftext::printedTotal;
using testsupport::listRecord;
using testsupport::RecordBuilder;

namespace {

// Width of the leading blank of a text in Times 9.
constexpr double kBlank9 = 0.25 * 9;

class FormEndToEnd : public enginetest::MakerTest {
 protected:
  FormEndToEnd() : MakerTest("UF_KEEP_CALLS") {}  // kept for a look at the PDF
};

RecordBuilder technician(const char* code, const char* model) {
  return testsupport::formTechnician(code, model);
}

TEST_F(FormEndToEnd, NewBuildingWithHoldersUnitsCommonPartsNotesAndDeeds) {
  const char* c = "901";
  const char* m = "001";
  const std::vector<std::string> recs{
      RecordBuilder()
          .key(c, m, 'A', "001")
          .type('A')
          .at(17, "01022024")
          .at(25, "NC ")
          .at(71, "0")
          .at(72, "0")
          .at(74, "0")
          .at(76, "002")
          .at(91, "002")
          .at(94, "001")
          .at(97, "001")
          .at(100, "002")
          .at(248, "0")
          .at(334, "E2008"),
      RecordBuilder()
          .key(c, m, 'I', "001")
          .type('2')
          .at(24, "ROSSI")
          .at(74, "MARIO")
          .at(124, "ROMA")
          .at(149, "RM")
          .at(151, "01011970")
          .at(159, "M")
          .at(160, "RSSMRA70A01H501U")
          .at(178, "C")
          .at(179, "002")
          .at(232, "000000001")
          .at(241, "000002")
          .at(249, "01 "),
      RecordBuilder()
          .key(c, m, 'I', "002")
          .type('2')
          .at(24, "EDILIZIA SRL")
          .at(124, "MILANO")
          .at(149, "MI")
          .at(165, "01234567890")
          .at(179, "000")
          .at(232, "000000001")
          .at(241, "000002")
          .at(249, "01 "),
      RecordBuilder()
          .key(c, m, 'U', "001")
          .type('3')
          .at(24, "C")
          .at(28, "0012")
          .at(32, "000340001")
          .at(41, "0001")
          .at(45, "VIA ROMA")
          .at(95, "000012")
          .at(113, "T")
          .at(162, "A02")
          .at(165, "03")
          .at(167, "    5.5")
          .at(174, "00095")
          .at(179, "0000123456"),
      listRecord(c, m, "001", '4').at(17, "   0012000350001REFA").at(37, "   0012000360001REFB"),
      listRecord(c, m, "001", '5').at(17, "C   0012000370001UTLA"),
      RecordBuilder()
          .key(c, m, 'U', "002")
          .type('3')
          .at(24, "C")
          .at(28, "0012")
          .at(32, "000340001")
          .at(41, "0002")
          .at(45, "VIA MILANO")
          .at(162, "C06"),
      listRecord(c, m, "002", '4').at(17, "   0012000350002REFC"),
      listRecord(c, m, "002", '5').at(17, "C   0012000370002UTLB"),
      RecordBuilder().key(c, m, 'D', "001").type('8').at(17, "   0012000340001CORT"),
      RecordBuilder()
          .key(c, m, 'N', "001")
          .type('9')
          .at(17, "NOTE DI PROVA")
          .at(85, "001002MARIO ROSSI         H501RM012345IST010203000123040506")
          .at(144, "000"),
      technician(c, m),
  };
  const auto pages = render("A0000901.dat", recs);
  ASSERT_EQ(pages.size(), 2u);
  for (int p = 1; p <= 2; ++p) EXPECT_EQ(printedTotal(pages[p - 1]), 2) << "page " << p;

  EXPECT_TRUE(at(pages, 1, "Dichiarazione", 300, 2500));
  EXPECT_TRUE(at(pages, 1, "Nuova", 230, 2400));
  // Holders: the strip under the front block, one block of 200 each.
  EXPECT_TRUE(at(pages, 1, "Ditta", 300, 2110));
  EXPECT_TRUE(at(pages, 1, "Rossi", 105, 2010));
  EXPECT_TRUE(at(pages, 1, "RSSMRA70A01H501U", 1660, 2010));
  EXPECT_TRUE(at(pages, 1, "Edilizia", 105, 1810));
  EXPECT_TRUE(at(pages, 1, "01234567890", 1810, 1810));
  // Units: heading 30 below the last holder block, lines and lists.
  EXPECT_TRUE(at(pages, 1, "Unita'", 300, 1630));
  EXPECT_TRUE(at(pages, 1, "Indirizzo", 160, 1490));
  EXPECT_TRUE(at(pages, 1, "REFA", 690, 1380));
  EXPECT_TRUE(at(pages, 1, "REFB", 690, 1330));
  EXPECT_TRUE(at(pages, 1, "UTLA", 1140, 1380));
  EXPECT_TRUE(at(pages, 1, "VIA", 160, 1290));
  EXPECT_TRUE(at(pages, 1, "REFC", 690, 1180));
  EXPECT_TRUE(at(pages, 1, "UTLB", 1140, 1180));
  EXPECT_TRUE(at(pages, 1, "VIA", 160, 1140));
  // Quadro D: common parts, notes and deeds.
  EXPECT_TRUE(at(pages, 1, "Beni", 300, 1050));
  EXPECT_TRUE(at(pages, 1, "CORT", 455, 950));
  EXPECT_TRUE(at(pages, 1, "Note", 300, 870));
  EXPECT_TRUE(at(pages, 1, "note", 120, 820));
  EXPECT_TRUE(at(pages, 1, "Estremi", 300, 540));
  EXPECT_TRUE(at(pages, 1, "Istrumento", 245, 390));
  EXPECT_TRUE(at(pages, 1, "012345", 755, 390));
  // The declarations find the page full and start the second page 340 higher.
  EXPECT_TRUE(at(pages, 2, "Il", 160, 2060 - 80 + 340));
  EXPECT_TRUE(at(pages, 2, "BIANCHI", 360, 2060 - 80 + 340));
  EXPECT_TRUE(at(pages, 2, "ALBO", 160, 1810 - 80 + 340));
  EXPECT_TRUE(at(pages, 2, "Data", 805, 2060 - 560 + 340));
}

TEST_F(FormEndToEnd, VariationWithQuadroB) {
  const char* c = "902";
  const char* m = "000";
  const std::vector<std::string> recs{
      RecordBuilder()
          .key(c, m, 'A', "001")
          .type('A')
          .at(17, "01022024")
          .at(25, "VAR")
          .at(56, "1")
          .at(59, "1")
          .at(71, "0")
          .at(72, "0")
          .at(74, "0")
          .at(85, "001")
          .at(88, "001")
          .at(97, "000")
          .at(248, "0")
          .at(334, "E2008"),
      RecordBuilder()
          .key(c, m, 'I', "001")
          .type('2')
          .at(24, "ROSSI")
          .at(74, "MARIO")
          .at(159, "M")
          .at(160, "RSSMRA70A01H501U")
          .at(179, "000")
          .at(249, "01 "),
      RecordBuilder()
          .key(c, m, 'U', "001")
          .type('3')
          .at(24, "V")
          .at(28, "0012")
          .at(32, "000340001")
          .at(41, "0001")
          .at(45, "VIA ROMA")
          .at(162, "A02"),
      RecordBuilder().key(c, m, 'N', "001").type('9').at(17, "VARIAZIONE"),
      technician(c, m).at(327, "1"),
  };
  const auto pages = render("V0000902.dat", recs);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(printedTotal(pages[0]), 1);
  EXPECT_TRUE(at(pages, 1, "Denuncia", 300, 2500));
  EXPECT_TRUE(at(pages, 1, "divisione,", 300, 2300, kBlank9));
  // Sections start 290 lower under Quadro B.
  EXPECT_TRUE(at(pages, 1, "Ditta", 300, 2110 - 290));
  EXPECT_TRUE(at(pages, 1, "Rossi", 105, 2010 - 290));
  EXPECT_TRUE(at(pages, 1, "Unita'", 300, 2110 - 570));
  EXPECT_TRUE(at(pages, 1, "VIA", 160, 2020 - 720));
  EXPECT_TRUE(at(pages, 1, "variazione", 120, 1980 - 820));
  // The declarations layout, chosen by the technician record.
  EXPECT_TRUE(at(pages, 1, "quale", 160, 1920 - 1180, 2 * 0.25 * 8));
  EXPECT_TRUE(at(pages, 1, "BIANCHI", 360, 1970 - 1180));
}

// A holder record filed twice under one key, the second naming the holder it
// refers to: each record prints once, and the job ends at once.
TEST_F(FormEndToEnd, HolderFiledTwiceUnderOneKeyPrintsOnce) {
  const char* c = "903";
  const char* m = "001";
  auto holder = [&](const char* number, const char* surname, const char* referred) {
    return RecordBuilder()
        .key(c, m, 'I', number)
        .type('2')
        .at(24, surname)
        .at(74, "MARIO")
        .at(159, "M")
        .at(160, "RSSMRA70A01H501U")
        .at(178, "C")
        .at(179, referred)
        .at(249, "01 ");
  };
  const std::vector<std::string> recs{
      RecordBuilder()
          .key(c, m, 'A', "001")
          .type('A')
          .at(17, "01022024")
          .at(25, "NC ")
          .at(71, "0")
          .at(72, "0")
          .at(74, "0")
          .at(97, "001")
          .at(248, "0")
          .at(334, "E2008"),
      holder("001", "ROSSI", "000"),
      holder("001", "BRUNI", "002"),
      holder("002", "NERI", "000"),
      RecordBuilder().key(c, m, 'N', "001").type('9').at(17, "NOTE DI PROVA"),
      technician(c, m),
  };
  const auto pages = render("A0000903.dat", recs, 60);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(printedTotal(pages[0]), 1);
  // The three blocks one under the other, the second naming the third's holder.
  EXPECT_TRUE(at(pages, 1, "Rossi", 105, 2010));
  EXPECT_TRUE(at(pages, 1, "Bruni", 105, 1810));
  EXPECT_TRUE(at(pages, 1, "Neri", 105, 1610));
  int named = 0;
  for (const auto& w : pages[0]) named += w.text == "NERI";
  EXPECT_EQ(named, 1);
}

}  // namespace

namespace {

// The shape of a generated document: how many of each record a model holds.
struct Shape {
  const char* code;
  char kind;
  int models;  // kind 'V': the header's model count (the form prints once per model from "000")
  int holders;
  int units;
  int references;  // of each unit
  int utilities;   // of each unit
  int commonParts;
  bool longNotes;  // a second notes record
  bool deeds;
  bool declarationsLayout;
  std::size_t pages;
};

constexpr auto& three = testsupport::threeDigits;

std::vector<std::string> document(const Shape& s) {
  std::vector<std::string> recs;
  const int first = s.kind == 'A' ? 1 : 0, last = s.kind == 'A' ? s.models : 0;
  for (int model = first; model <= last; ++model) {
    const std::string m = three(model);
    const char* c = s.code;
    RecordBuilder header = RecordBuilder()
                               .key(c, m, 'A', "001")
                               .type('A')
                               .at(17, "01022024")
                               .at(71, "00")
                               .at(74, "0")
                               .at(97, three(s.models))
                               .at(248, "0")
                               .at(334, "E2008");
    if (s.kind == 'A')
      header.at(25, "NC ");
    else
      header.at(25, "VAR").at(56, "1").at(59, "1").at(85, "001").at(88, "001");
    recs.push_back(header);
    for (int h = 1; h <= s.holders; ++h)
      recs.push_back(
          RecordBuilder().key(c, m, 'I', three(h)).type('2').at(24, "ROSSI").at(159, "M").at(179, "000"));
    for (int u = 1; u <= s.units; ++u) {
      const std::string n = three(u);
      recs.push_back(RecordBuilder().key(c, m, 'U', n).type('3').at(28, "0001").at(45, "VIA ROMA"));
      for (int k0 = 0; k0 < s.references; k0 += 10) {
        RecordBuilder refs = listRecord(c, m.c_str(), n.c_str(), '4');
        for (int k = 0; k < 10 && k0 + k < s.references; ++k) refs.at(17 + 20 * k, "   0012000350001REFA");
        recs.push_back(refs);
      }
      for (int k0 = 0; k0 < s.utilities; k0 += 9) {
        RecordBuilder utilities = listRecord(c, m.c_str(), n.c_str(), '5');
        for (int k = 0; k < 9 && k0 + k < s.utilities; ++k)
          utilities.at(17 + 21 * k, "C   0012000370001UTLA");
        recs.push_back(utilities);
      }
    }
    for (int k0 = 0; k0 < s.commonParts; k0 += 7) {
      RecordBuilder parts = RecordBuilder().key(c, m, 'D', three(k0 / 7 + 1)).type('8');
      for (int k = 0; k < 7 && k0 + k < s.commonParts; ++k) parts.at(17 + 32 * k, "   0012000340001CORT");
      recs.push_back(parts);
    }
    RecordBuilder notes = RecordBuilder().key(c, m, 'N', "001").type('9').at(17, "NOTE DI PROVA");
    if (s.deeds) notes.at(85, "001002MARIO ROSSI         H501RM012345IST010203000123040506").at(144, "000");
    recs.push_back(notes);
    if (s.longNotes)
      recs.push_back(RecordBuilder()
                         .key(c, m, 'N', "002")
                         .type('9')
                         .at(17, "CONTINUAZIONE DELLE NOTE CHE OCCUPA PIU' RIGHE DEL RIQUADRO")
                         .at(300, "FINE"));
    RecordBuilder tech = technician(c, m.c_str());
    if (s.declarationsLayout) tech.at(327, "1");
    recs.push_back(tech);
  }
  return recs;
}

class PageTotal : public FormEndToEnd {
 protected:
  // Every page's footer names the pages the document has: as many as expected.
  void expectTotal(const Shape& s) {
    SCOPED_TRACE(s.code);
    const auto pages = render(std::string(1, s.kind) + "0000" + s.code + ".dat", document(s));
    EXPECT_EQ(pages.size(), s.pages);
    for (std::size_t p = 0; p < pages.size(); ++p)
      EXPECT_EQ(printedTotal(pages[p]), static_cast<int>(pages.size())) << "page " << p + 1;
  }
};

// Units with long lists of further references: the passes run over pages.
TEST_F(PageTotal, PageTotalMatchesThePagesOfLongLists) {
  const Shape shapes[] = {
      {"911", 'A', 1, 2, 2, 60, 0, 0, false, false, false, 5},
      {"912", 'A', 1, 3, 6, 12, 0, 0, false, false, false, 4},
  };
  for (const auto& s : shapes) expectTotal(s);
}

TEST_F(PageTotal, PageTotalMatchesThePagesOfEveryShape) {
  const Shape shapes[] = {
      // Holders filling the first page and the next one to their limit.
      {"921", 'A', 1, 20, 0, 0, 0, 0, false, false, false, 3},
      // Many units without lists; the office box alone finds the third page full.
      {"922", 'A', 1, 1, 45, 0, 0, 0, false, false, false, 4},
      // Common utilities longer than the further references.
      {"923", 'A', 1, 1, 2, 10, 50, 0, false, false, false, 4},
      // Eight holders leave no room for the unit's list under its line.
      {"924", 'A', 1, 8, 1, 20, 0, 0, false, false, false, 3},
      // Common parts over three pages.
      {"925", 'A', 1, 2, 1, 0, 0, 84, false, false, false, 4},
      // The notes fill the first page: the deeds open the second.
      {"926", 'A', 1, 6, 1, 0, 0, 0, true, true, false, 2},
      // The declarations layout on the page after a long list.
      {"927", 'A', 1, 1, 1, 30, 0, 0, true, true, true, 2},
      // Two models, each starting on its own page.
      {"928", 'A', 2, 3, 2, 25, 0, 10, false, true, false, 6},
      // A variation with two models prints its form three times.
      {"929", 'V', 2, 2, 2, 30, 5, 0, true, false, false, 9},
  };
  for (const auto& s : shapes) expectTotal(s);
}

}  // namespace
