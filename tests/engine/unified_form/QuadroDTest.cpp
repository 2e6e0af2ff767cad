// Quadro D (common parts, notes, deeds), the declarations in both layouts and
// the office box.
#include "FormFixture.h"

#include "engine/core/register/MunicipalityRegister.h"

namespace formtest {
namespace {

// Each test prints one model of kind 'A': the fixture's header record, then a body and a tail that
// the test chooses.
class QuadroD : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    setKind('A');
  }
  static std::string num(int i) { return testsupport::threeDigits(i); }
  // A common-parts record of type '8' under key 'D' "001"; the tests here place its entries in
  // 32-byte slots at 17, 49 and 81.
  static RecordBuilder commonParts() { return RecordBuilder().key(kCode, "001", 'D', "001").type('8'); }
  // The tail is passed separately so that tests can vary the notes and technician records while
  // the body stays empty.
  void writeModel(std::vector<std::string> body, std::vector<std::string> tail) {
    std::vector<std::string> recs{header()};
    recs.insert(recs.end(), body.begin(), body.end());
    recs.insert(recs.end(), tail.begin(), tail.end());
    writeDocument(recs);
  }
  // Writes one municipality into COMUNI.DAT in the work folder. The deeds test then prints H501 as
  // "Roma (RM)", while Z999, which is not in it, keeps its code: "Z999 (MI)".
  void writeRegister() {
    rt::IndexedFile f = engine::registerFile(dir_ / "work" / "COMUNI.DAT");
    // A fatal assertion here returns only from this helper, and the calling test goes on.
    ASSERT_EQ(f.open(rt::OpenMode::Output), rt::status::Ok);
    const std::string rec = testsupport::makeRecord(
        {{0, "M1091"}, {5, "ROMA"}, {55, "H501"}, {59, "RM"}, {61, "1"}}, engine::kMunicipalityRecordLength);
    ASSERT_TRUE(f.write(rec).successful());
    ASSERT_EQ(f.close(), rt::status::Ok);
  }
};

// The first 32-byte entry fills a whole row. The second carries only floors, and it still prints
// as a row 50 lower.
TEST_F(QuadroD, CommonPartsRowsUnderTheirHeading) {
  writeModel({commonParts()
                  .at(17,
                      "B  0012000340005000"
                      "2T   1       ")
                  .at(49, "                    S1          ")},
             {notes(), technician()});
  ASSERT_EQ(print(), "0000") << message();
  // Below the empty unit block (50): heading box, titles, column headings 30
  // lower than stored, then one row of 50 per entry.
  EXPECT_TRUE(hasBox(100, 1970, 2000, 1920));
  EXPECT_TRUE(drawnAt(" Quadro D |", 105, 1930));
  EXPECT_TRUE(drawnAt("Beni Comuni non Censibili", 300, 1930));
  EXPECT_TRUE(drawnAt("Particella", 305, 1880));
  EXPECT_TRUE(drawnAt("Piano", 555, 1880));
  EXPECT_TRUE(drawnAt("B", 105, 1830));
  EXPECT_TRUE(drawnAt("0012", 205, 1830));
  EXPECT_TRUE(drawnAt("34/5", 275 + 6 * 13, 1830));
  EXPECT_TRUE(drawnAt("0002", 455, 1830));
  EXPECT_TRUE(drawnAt("T    1", 555, 1830));
  EXPECT_TRUE(drawnAt("S1", 555, 1780));  // floors alone make a row
  // The section ends 80 lower; the notes follow.
  EXPECT_TRUE(drawnAt("Note Relative al Documento e Relazione Tecnica", 300, 1980 - 280));
}

// Fourteen units and one further address leave room for the heading and one entry on page 1. On
// page 2, each y is the page-1 position raised by 340.
TEST_F(QuadroD, CommonPartsRepeatTheirHeadingOnANewPage) {
  // Fourteen units of two rows, one with a further address: 40 rows used.
  std::vector<std::string> body;
  for (int i = 1; i <= 14; ++i) {
    body.push_back(RecordBuilder().key(kCode, "001", 'U', num(i)).type('3').at(45, "VIA ROMA"));
    if (i == 1) body.push_back(RecordBuilder().key(kCode, "001", 'U', num(i)).type('6').at(17, "VIA BIS"));
  }
  // Three entries, one in each of the slots at 17, 49 and 81.
  body.push_back(commonParts().at(17, "A  0001").at(49, "B  0002").at(81, "C  0003"));
  writeModel(body, {notes(), technician()});
  ASSERT_EQ(print(), "0000") << message();
  EXPECT_EQ(pages(), 2);
  // Heading and first row still on page 1, the second entry turns the page.
  EXPECT_EQ(one("A")->page, 1);
  EXPECT_TRUE(drawnAt(" Quadro D |", 105, 1980 + 340, 2));
  EXPECT_TRUE(drawnAt(" Sez.", 105, 1930 + 340, 2));
  EXPECT_TRUE(drawnAt("B", 105, 1930 - 50 + 340, 2));
  EXPECT_TRUE(drawnAt("C", 105, 1930 - 100 + 340, 2));
}

// The first notes record's text (4 + 60 + 4 bytes) runs straight on into the second record's text,
// and both are printed in lower case. Deed entries sit 59 bytes apart from 85.
TEST_F(QuadroD, NotesRunOnIntoTheSecondRecordAndDeedsListTheirTitles) {
  writeRegister();
  const std::string first = "NOTE" + std::string(60, ' ') + "CONT";
  const std::string deed1 = "001002MARIO ROSSI         H501RM012345IST010203000123040506";
  // This deed has an unknown title code, printed as "Causale Errata". Its blank date prints as "
  // /  /" and its place as the raw code.
  const std::string deed2 = "003   NOTAIO BIANCHI      Z999MI000077XYZ            ";
  writeModel({}, {notes().at(17, first).at(85, deed1).at(144, deed2).at(203, "000"),
                  notes().at(17, "INUA SUL SECONDO RECORD"), technician()});
  ASSERT_EQ(print(), "0000") << message();
  EXPECT_TRUE(drawnAt("note" + std::string(60, ' ') + "continua sul secondo record", 120, 1880));
  // Deeds: 30 below the notes box, headings 30 lower than stored.
  EXPECT_TRUE(hasBox(100, 1640, 2000, 1340));
  EXPECT_TRUE(drawnAt("Estremi dei Titoli giustificativi dell'intestazione al catasto", 300, 1600));
  // Heading texts stand 30 below their stored y, and the whole deeds block sits 430 lower.
  EXPECT_TRUE(drawnAt(" N.UIU", 105, 2010 - 30 - 430));
  EXPECT_TRUE(drawnAt("registrazione", 1830, 1960 - 30 - 430));
  struct Case {
    const char* text;
    int x, y;
  } cases[] = {
      {"001", 125, 1450},
      {"002", 185, 1450},
      {"Istrumento", 245, 1450},
      {"01/02/03", 625, 1450},
      {"012345", 755, 1450},
      {"Mario Rossi", 870, 1450},
      {"Roma (RM)", 1175, 1450},
      {"000123", 1695, 1450},
      {"04/05/06", 1865, 1450},
      {"003", 125, 1400},
      {"Causale Errata", 245, 1400},
      {"Notaio Bianchi", 870, 1400},
      {"Z999 (MI)", 1175, 1400},
      {"  /  /", 625, 1400},
  };
  for (const auto& c : cases) EXPECT_TRUE(drawnAt(c.text, c.x, c.y)) << c.text;
  // Three rows whatever was printed, then the declarations.
  EXPECT_TRUE(drawnAt("Il Dichiarante:", 160, 2060 - 840));
}

// The byte at 327 picks the layout: blank gives "Il Dichiarante:", '1' gives the declaration
// sentences. The province at 200 picks the register wording: RM names the province of Roma, CM the
// circondario of Casale Monferrato.
TEST_F(QuadroD, DeclarationsInBothLayoutsWithTheRegisterLine) {
  struct Case {
    const char* name;
    char layout;
    const char* province;
    int declarantX, declarantY, residenceX, residenceY, registerY;
    const char* firstStatic;
    const char* registerText;
  } cases[] = {
      {"plain", ' ', "RM", 360, 2060, 360, 2010, 1810,
       "Il Dichiarante:", "ALBO DEI GEOMETRI DELLA PROVINCIA DI ROMA n. 01234"},
      {"declarations", '1', "CM", 360, 1970, 620, 1920, 1730,
       "- Dichiaro di non essere nella condizione di sospensione o revoca dell'esercizio della "
       "professione.",
       "ALBO DEI GEOMETRI DEL CIRCONDARIO DI CASALE MONFERRATO n. 01234"},
  };
  constexpr int down = 460;  // where the block's lines stand on this small model
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing record_ and resetting job_ keeps the first case's drawings out of this one. Without
    // it, the find() counts below would add up over both cases.
    fs::remove(record_);
    job_.setOk();
    writeModel({}, {notes(), technician().at(200, c.province).at(327, std::string(1, c.layout))});
    ASSERT_EQ(print(), "0000") << message();
    EXPECT_TRUE(drawnAt(c.firstStatic, 160, 2060 - down));
    EXPECT_TRUE(drawnAt("BIANCHI LUCIA", c.declarantX, c.declarantY - down));
    EXPECT_TRUE(
        drawnAt("ROMA (RM) - VIA NAZIONALE n. 12    c.a.p. 00184", c.residenceX, c.residenceY - down));
    EXPECT_TRUE(drawnAt(c.registerText, 160, c.registerY - down));
    EXPECT_EQ(one("Geom. VERDI PAOLO")->font, "Times-Bold");
    // Exactly one of the two openings is drawn: the label in the plain layout, the sentence in
    // layout '1'.
    EXPECT_EQ(find("Il Dichiarante:").size(), c.layout == '1' ? 0u : 1u);
    EXPECT_EQ(find("- Dichiaro che il presente modello unico informatico di aggiornamento degli "
                   "atti catastali \xE8 conforme ai documenti cartacei in originale")
                  .size(),
              c.layout == '1' ? 1u : 0u);
    // The office box 480 + 30 below the declarations' frame.
    EXPECT_TRUE(drawnAt(" Riservato all'Ufficio", 160, 2060 - 940));
    // The office box stands at the same height in both layouts.
    EXPECT_TRUE(drawnAt("l'incaricato", 1600, 1860 - 940));
  }
}

TEST_F(QuadroD, PublicEmployeeWordingIsWhole) {
  // "11" at 193 selects the public-employee wording, and the title changes from "Geom." to
  // "Dott.".
  writeModel({}, {notes(), technician().at(193, "11")});
  ASSERT_EQ(print(), "0000") << message();
  EXPECT_TRUE(
      drawnAt("IN QUALITA' DI DOTTORE AGRONOMO O FORESTALE DIPENDENTE DELLA PUBBLICA "
              "AMMINISTRAZIONE",
              160, 1810 - 460));
  EXPECT_TRUE(drawnAt("Dott. VERDI PAOLO", 360, 1860 - 460));
}

// Eight holders leave no room for the notes on page 1. Their heading opens page 2, 340 higher, and
// the declarations follow on that same page.
TEST_F(QuadroD, NotesThatFindThePageFullStartANewPage) {
  std::vector<std::string> holders;
  for (int i = 1; i <= 8; ++i)
    holders.push_back(
        RecordBuilder().key(kCode, "001", 'I', num(i)).type('2').at(24, "ROSSI").at(159, "M").at(179, "000"));
  writeModel(holders, {notes().at(17, "UNA NOTA"), technician()});
  ASSERT_EQ(print(), "0000") << message();
  EXPECT_EQ(pages(), 2);
  EXPECT_TRUE(drawnAt("Note Relative al Documento e Relazione Tecnica", 300, 1980 + 340, 2));
  EXPECT_TRUE(drawnAt("una nota", 120, 1980 - 50 + 340, 2));
  EXPECT_TRUE(drawnAt("Il Dichiarante:", 160, 2060 - 410 + 340, 2));
}

}  // namespace
}  // namespace formtest
