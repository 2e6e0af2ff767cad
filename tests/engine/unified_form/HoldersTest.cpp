// Quadro I: holder blocks of a person and a company, the strip once per page
// and the holder this one refers to, found anywhere in the file.
#include <algorithm>

#include "FormFixture.h"

namespace formtest {
namespace {

class Holders : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    setKind('A');
  }
  static RecordBuilder person(const char* number) {
    return RecordBuilder()
        .key(kCode, "001", 'I', number)
        .type('2')
        .at(24, "ROSSI")
        .at(74, "MARIO")
        .at(124, "ROMA")
        .at(149, "RM")
        .at(151, "01011970")
        .at(159, "M")
        .at(160, "RSSMRA70A01H501U")
        .at(179, "000")
        .at(249, "01 ");
  }
  static RecordBuilder company(const char* number) {
    return RecordBuilder()
        .key(kCode, "001", 'I', number)
        .type('2')
        .at(24, "EDILIZIA SRL")
        .at(124, "MILANO")
        .at(149, "MI")
        .at(165, "01234567890")
        .at(179, "000")
        .at(249, "02 ");
  }
  // Ten holder blocks: one more than the first page holds.
  static std::vector<std::string> tenHolders() {
    std::vector<std::string> many;
    for (int i = 1; i <= 10; ++i) {
      char n[12];
      std::snprintf(n, sizeof n, "%03d", i);
      many.push_back(person(n));
    }
    return many;
  }
  std::vector<std::string> model(std::vector<std::string> holders) {
    std::vector<std::string> recs{header()};
    recs.insert(recs.end(), holders.begin(), holders.end());
    recs.push_back(notes());
    recs.push_back(technician());
    return recs;
  }
};

TEST_F(Holders, PersonAndCompanyBlocksUnderTheStrip) {
  writeDocument(model(
      {person("001").at(178, "C").at(179, "002").at(182, "PER ATTO").at(232, "000000001").at(241, "000002"),
       company("002")}));
  ASSERT_EQ(print(), "0000") << message();
  // First block: strip at 2110, then everything 50 lower.
  EXPECT_TRUE(hasBox(100, 2150, 2000, 2100));
  EXPECT_TRUE(hasBox(100, 2100, 2000, 1900));
  EXPECT_TRUE(drawnAt(" Quadro I | ", 105, 2110));
  EXPECT_TRUE(drawnAt("Ditta da intestare:", 300, 2110));
  EXPECT_TRUE(drawnAt("Cognome", 105, 2060));
  EXPECT_TRUE(drawnAt("|     Quota", 1800, 1960));
  struct Case {
    const char* text;
    int x, y;
  } first[] = {
      {"Rossi", 105, 2010},
      {"Mario", 545, 2010},
      {"Roma", 980, 2010},
      {"RM", 1360, 2010},
      {"01/01/1970", 1430, 2010},
      {"M", 1610, 2010},
      {"RSSMRA70A01H501U", 1660, 2010},
      {"  1", 105, 1910},
      {"01", 175, 1910},
      {"C", 255, 1910},
      {"  2", 315, 1910},
      {"Propriet\xE0 in comunione legale con EDILIZIA PER ATTO", 375, 1910},
      {"        1/     2", 1785, 1910},
  };
  for (const auto& c : first) EXPECT_TRUE(drawnAt(c.text, c.x, c.y));
  EXPECT_EQ(one("Rossi")->font, "Times-Bold");
  EXPECT_EQ(one("Rossi")->size, 8.0f);
  EXPECT_EQ(one("Roma")->size, 9.0f);

  // Second block: 200 lower, company labels and values.
  EXPECT_TRUE(hasBox(100, 1900, 2000, 1700));
  EXPECT_TRUE(drawnAt("Denominazione", 105, 1860));
  EXPECT_TRUE(drawnAt("Sede legale", 1350, 1860));
  struct Case second[] = {
      {"Edilizia Srl", 105, 1810},      {"Milano", 1350, 1810}, {"MI", 1740, 1810},
      {"01234567890", 1810, 1810},      {"  2", 105, 1710},     {"-", 315, 1710},
      {"Nuda Propriet\xE0", 375, 1710},
  };
  for (const auto& c : second) EXPECT_TRUE(drawnAt(c.text, c.x, c.y));
  EXPECT_EQ(find(" Quadro I | ").size(), 1u);
  EXPECT_EQ(find("Cognome").size(), 1u);
}

TEST_F(Holders, StripAndBoxesComeAgainOnTheNextPage) {
  writeDocument(model(tenHolders()));
  ASSERT_EQ(print(), "0000") << message();
  EXPECT_EQ(pages(), 2);
  // Nine blocks fit (7 + 1 + 9 x 4 rows reach the limit 41 only after the
  // ninth); the tenth opens a page 340 higher, without the front block.
  EXPECT_TRUE(drawnAt("  9", 105, 1960 - 50 - 8 * 200, 1));
  EXPECT_TRUE(drawnAt(" Quadro I | ", 105, 2110 + 340, 2));
  EXPECT_TRUE(hasBox(100, 2150 + 340, 2000, 2100 + 340));
  EXPECT_TRUE(drawnAt(" 10", 105, 1960 - 50 + 340, 2));
}

// A page that cannot be opened ends the form: its own message stays, and
// nothing more is drawn, on no page.
TEST_F(Holders, FailedPageBreakEndsTheFormWithItsOwnMessage) {
  writeDocument(model(tenHolders()));
  failCalls("PdfCreatePage#2");
  EXPECT_EQ(print(), "0001");
  EXPECT_EQ(message(), "ERRORE CREAZIONE NUOVA PAGINA");
  // Nothing is drawn after the failed page opening.
  EXPECT_EQ(recordedpdf::drawingFromPage(calls(), 2), 1);
}

TEST_F(Holders, NamesFiscalCodesAndTitlesInTheirSpecialCases) {
  const std::string longName(90, 'X');
  std::string nearlyLong = std::string(86, 'Y') + " ZZZ";
  writeDocument(model({
      company("001").at(24, "BENI COMUNI CENSIBILI").at(165, "99999999999"), company("002").at(24, longName),
      company("003").at(24, nearlyLong),
      person("004").at(178, "C").at(179, "009"),  // refers to a holder not in the file
      person("005").at(178, "S").at(179, "001"),  // separation: the name is never printed
  }));
  ASSERT_EQ(print(), "0000") << message();
  EXPECT_TRUE(find("99999999999").empty());
  EXPECT_TRUE(drawnAt("X" + std::string(86, 'x') + "...", 105, 2060 - 50 - 200));
  EXPECT_TRUE(drawnAt("Y" + std::string(85, 'y'), 105, 2060 - 50 - 400));
  EXPECT_TRUE(drawnAt("Propriet\xE0 in comunione legale con", 375, 1960 - 50 - 600));
  EXPECT_TRUE(drawnAt("Propriet\xE0 in separazione di beni", 375, 1960 - 50 - 800));
}

// The title line holds 75 bytes here; the previous documents' holds 85.
TEST_F(Holders, TitleLineIsCutAtItsWidth) {
  writeDocument(model({person("001").at(178, "C").at(182, std::string(50, 'T'))}));
  ASSERT_EQ(print(), "0000") << message();
  EXPECT_TRUE(drawnAt("Propriet\xE0 in comunione legale con " + std::string(41, 'T'), 375, 1960 - 50));
}

}  // namespace
}  // namespace formtest
