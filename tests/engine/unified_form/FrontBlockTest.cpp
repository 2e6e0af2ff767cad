// The front block of a model's first page: Quadro A, Quadro B and the blank
// form, at the positions of the form's layout.
#include "engine/unified_form/FrontBlock.h"

#include "FormFixture.h"

namespace formtest {
namespace {

// Calls drawFrontBlock directly on the fixture's job, so the recorded calls hold only the front
// block and not the rest of a model's form.
class FrontBlock : public FormTest {
 protected:
  // The counts default to ten zeros; the status comes back as "0000" on success and "0001" after a
  // failure, with the message left in the job.
  std::string draw(char kind, const std::string& header, const char* counts = "0000000000") {
    engine::drawFrontBlock(kind, header, job_, counts);
    return std::string(job_.statusView());
  }
};

// Counts are right-aligned by digit width 13: "005" at offset 76 prints "5" at 1920 + 2 * 13 =
// 1946, and "012" prints "12" at 1933.
TEST_F(FrontBlock, NewBuildingValuesStandWhereTheFormPutsThem) {
  const std::string h = header()
                            .at(28, "00001234")
                            .at(36, "15032023")
                            .at(94, "001")
                            .at(97, "002")
                            .at(76, "005")
                            .at(79, "012")
                            .at(91, "017")
                            .at(100, "012")
                            .at(103, "1234")
                            .at(107, "0002")
                            .at(111, "0000")
                            .at(115, "0010")
                            .at(119, "0003")
                            .at(123, "0000");
  ASSERT_EQ(draw('A', h), "0000");
  // Three stacked frames of the new-building block, 50, 200 and 110 high, sharing their edges at
  // 2490 and 2290.
  EXPECT_TRUE(hasBox(100, 2540, 2000, 2490));
  EXPECT_TRUE(hasBox(100, 2490, 2000, 2290));
  EXPECT_TRUE(hasBox(100, 2290, 2000, 2180));
  EXPECT_TRUE(drawnAt(" Quadro A | ", 105, 2500, 0));
  EXPECT_TRUE(drawnAt("Dichiarazione di Fabbricato Urbano o Nuova Costruzione", 300, 2500, 0));
  // The heading's label is bold while field labels such as " Tipo Mappale n." are roman; the
  // zero-suppressed value below is also bold.
  EXPECT_EQ(one(" Quadro A | ")->font, "Times-Bold");
  EXPECT_EQ(one(" Tipo Mappale n.")->font, "Times-Roman");
  struct Case {
    const char* text;
    int x, y;
  } cases[] = {
      {"    1234", 325, 2450},  // zero-suppressed, leading blanks kept
      {"15/03/2023", 520, 2450},
      {"  1", 1050, 2450},
      {"  2", 1150, 2450},
      {"5", 1920 + 2 * 13, 2450},  // right-aligned count
      {"Nuova Costruzione", 230, 2400},
      {"01/02/2024", 1090, 2350},
      {"12", 1920 + 13, 2400},
      {"17", 1920 + 13, 2350},
      {" Intestati          n.", 105, 2300},
      {" 12", 350, 2300},
      {"234", 780, 2250},  // a count of 1234 shows its last three digits
      {"2", 780 + 26, 2200},
      {"10", 1250 + 13, 2200},
      {"3", 1920 + 26, 2250},
      {"Mod. 2N parte II ", 860, 2200},
      {"pagine elaborato planimetrico", 1390, 2200},
  };
  for (const auto& c : cases) EXPECT_TRUE(drawnAt(c.text, c.x, c.y, 0));
  EXPECT_EQ(one("    1234")->font, "Times-Bold");
  // Zero counts print nothing: nine values and six attachments minus two zeros.
  EXPECT_TRUE(find("0").empty());
}

// Flag 71 set to "1" replaces the plain title with the court-area line built from offsets 235 and
// 239, and register flag 248 set to "1" prints the urban-register line in place of the holders
// count.
TEST_F(FrontBlock, RegisterStatusAndRelatedBuildingIdentifiers) {
  const std::string h = header()
                            .at(71, "1")
                            .at(235, "0012")
                            .at(239, "000340005")
                            .at(248, "1")
                            .at(249, "H501")
                            .at(254, "A  ")
                            .at(257, "0012")
                            .at(261, "000120000")
                            .at(270, "0003");
  ASSERT_EQ(draw('A', h), "0000");
  EXPECT_TRUE(drawnAt("Unita' afferenti edificate su aree di corte - idc :   12 -       34/5", 230, 2400, 0));
  EXPECT_TRUE(drawnAt(" Gi\xE0 in atti al C.E.U. con Idc", 105, 2300, 0));
  EXPECT_TRUE(drawnAt("H501", 600, 2300, 0));
  EXPECT_TRUE(drawnAt("A", 780, 2300, 0));  // a section with a letter, as stored
  EXPECT_TRUE(drawnAt("12", 940 + 2 * 13, 2300, 0));
  EXPECT_TRUE(drawnAt("   12", 1100, 2300, 0));  // the number pair with its leading blanks
  EXPECT_TRUE(drawnAt("3", 1340 + 3 * 13, 2300, 0));
  // The register line takes the row at 2300, so the holders count line is not drawn at all.
  EXPECT_TRUE(find(" Intestati          n.").empty());

  // Land register: no section, a sheet of five showing its last four digits,
  // parcel and sub-unit from their own offsets.
  fs::remove(record_);
  // Register flag "2" reads its fields from different offsets: sheet at 254 with five digits,
  // parcel pair at 259, sub-unit at 268.
  const std::string land =
      header().at(248, "2").at(249, "H501 ").at(254, "00012").at(259, "000120045").at(268, "0003");
  ASSERT_EQ(draw('A', land), "0000");
  EXPECT_TRUE(drawnAt(" Gi\xE0 in atti al C.T.   con Idc", 105, 2300, 0));
  EXPECT_TRUE(drawnAt("H501", 600, 2300, 0));
  EXPECT_TRUE(find("Sez:").empty());
  EXPECT_TRUE(drawnAt("12", 940 + 2 * 13, 2300, 0));
  EXPECT_TRUE(drawnAt("     12/45", 1100, 2300, 0));
  EXPECT_TRUE(drawnAt("3", 1340 + 3 * 13, 2300, 0));
}

// Offset 44 picks the legal reference: "1" adds the comma 336 text to the new-building title, "2"
// adds the comma 340 text to the variation title, and any other value leaves the plain title.
TEST_F(FrontBlock, TitlesFollowTheLegalReferenceFlag) {
  ASSERT_EQ(draw('A', header().at(44, "1")), "0000");
  EXPECT_TRUE(
      drawnAt("Dichiarazione di Fabbricato Urbano o Nuova Costruzione presentata ai sensi "
              "dell'art. 1, comma 336, della legge 311/2004",
              300, 2500, 0));
  // Earlier calls are still recorded here, so only texts expected from this draw are checked,
  // never an absence.
  ASSERT_EQ(draw('V', header().at(44, "2")), "0000");
  EXPECT_TRUE(
      drawnAt("Denuncia di Variazione presentata ai sensi dell'art. 1, comma 340, della "
              "legge 311/2004",
              300, 2500, 0));
  ASSERT_EQ(draw('V', header().at(44, "x")), "0000");
  EXPECT_TRUE(drawnAt("Denuncia di Variazione", 300, 2500, 0));
}

// The counts argument "0102030407" reappears in the lower rows: 3, 2 and 1 at y 2000, then 7 and 4
// at y 1950.
TEST_F(FrontBlock, VariationCausesBreakIntoLinesAtTheirThresholds) {
  const std::string h =
      header().at(56, "11111").at(62, "1").at(71, "1").at(36, "        ").at(85, "003").at(76, "010");
  ASSERT_EQ(draw('V', h, "0102030407"), "0000");
  // The variation frames end at 1890, 290 below the 2180 of the new-building frames; this is the
  // extra height that moves the later sections down.
  for (auto [x1, y1, y2] :
       {std::tuple{100, 2540, 2490}, {100, 2490, 2190}, {100, 2190, 2040}, {100, 2040, 1890}})
    EXPECT_TRUE(hasBox(x1, y1, 2000, y2));
  EXPECT_TRUE(drawnAt(" Quadro B | ", 105, 2500, 0));
  // p reached 95 before the text of flag 62, above its threshold 69.
  EXPECT_TRUE(
      drawnAt(" divisione, frazionamento per trasferimento diritti, fusione, ampliamento, "
              "demolizione totale,",
              300, 2300, 0));
  EXPECT_TRUE(drawnAt(" diversa distribuzione degli spazi interni", 300, 2250, 0));
  EXPECT_TRUE(drawnAt("Unita' afferenti edificate su area urbana", 300, 2200, 0));
  // Offset 36 is overwritten with blanks, and the date still prints with its two slashes at the
  // same position.
  EXPECT_TRUE(drawnAt("  /  /", 520, 2450, 0));  // a blank date keeps its slashes
  EXPECT_TRUE(drawnAt("3", 1920 + 26, 2450, 0));
  EXPECT_TRUE(drawnAt("10", 1400 + 13, 2450, 0));
  // Pre-alignment counts: transfers, variations, new entries; related units.
  EXPECT_TRUE(drawnAt("3", 830 + 26, 2000, 0));
  EXPECT_TRUE(drawnAt("2", 1400 + 26, 2000, 0));
  EXPECT_TRUE(drawnAt("1", 1920 + 26, 2000, 0));
  EXPECT_TRUE(drawnAt("7", 830 + 26, 1950, 0));
  EXPECT_TRUE(drawnAt("4", 1400 + 26, 1950, 0));
}

// Six cause flags from 56, four from 63, and flags 67, 69, 73, 75 and 74 together fill the cause
// rows beyond their thresholds.
TEST_F(FrontBlock, VariationCausesFillLinesOf113AndFlushBeforeTheUseAndOtherCauses) {
  const std::string h = header()
                            .at(56, "111111")
                            .at(63, "1111")
                            .at(69, "1")
                            .at(73, "1")
                            .at(75, "1")
                            .at(67, "11")
                            .at(127, "CASA")
                            .at(162, "UFFICIO")
                            .at(197, "ALTRO  XX")
                            .at(74, "1");
  ASSERT_EQ(draw('V', h), "0000");
  struct Case {
    const char* text;
    int y;
  } cases[] = {
      // flag 61: p 95 beyond 90
      {" divisione, frazionamento per trasferimento diritti, fusione, ampliamento, "
       "demolizione totale,",
       2300},
      // flag 66: p 92 beyond 81
      {" demolizione parziale, ristrutturazione, frazionamento e fusione, variazione "
       "toponomastica,",
       2250},
      // no threshold: cut at position 113, the rest lost; cause 67 flushes the full line
      {" ultimazione fabbricato urbano,per presentazione di planimetria mancante,per modifica "
       "d'identificativo,variazione",
       2200},
      {" Variazione della destinazione (da CASA a UFFICIO),  ALTRO", 2150},
      {"Unita' afferenti - ALTRO", 2100},
  };
  // All cause rows start at x 300 and step 50 down from 2300.
  for (const auto& c : cases) EXPECT_TRUE(drawnAt(c.text, 300, c.y, 0));
}

// A single short cause row leaves the header date from offset 17 on the next row, at x 950 and y
// 2250, instead of at x 1090 as in the new-building block.
TEST_F(FrontBlock, VariationCauseOfAChangedUseEndsWithItsParenthesis) {
  const std::string h = header().at(67, "1").at(127, "ABITAZIONE").at(162, "NEGOZIO");
  ASSERT_EQ(draw('V', h), "0000");
  EXPECT_TRUE(drawnAt(" Variazione della destinazione (da ABITAZIONE a NEGOZIO)", 300, 2300, 0));
  EXPECT_TRUE(drawnAt("01/02/2024", 950, 2250, 0));
}

// Kind 'X' draws the Quadro A and Quadro B frames one above the other and ignores the header, so
// neither the 1234 sheet nor the building title appears.
TEST_F(FrontBlock, BlankFormDrawsBothFramesWithoutValues) {
  ASSERT_EQ(draw('X', header().at(28, "00001234")), "0000");
  EXPECT_TRUE(drawnAt(" Quadro A | ", 105, 2500, 0));
  EXPECT_TRUE(drawnAt(" Quadro B | ", 105, 2300, 0));
  EXPECT_TRUE(hasBox(100, 2340, 2000, 2290));
  EXPECT_TRUE(hasBox(100, 1840, 2000, 1690));
  EXPECT_TRUE(find("    1234").empty());
  EXPECT_TRUE(find("Nuova Costruzione").empty());
}

// Failing the first font creation stops the block after its two upper boxes, 4 lines each, and
// before any text is placed.
TEST_F(FrontBlock, FailuresStopTheBlockWithTheirMessage) {
  failCalls("PdfCreateFont#1");
  EXPECT_EQ(draw('A', header()), "0001");
  EXPECT_EQ(message(), "ERRORE IMPOSTAZIONE FONT");
  EXPECT_EQ(lines().size(), 8u);  // the two upper boxes only
  EXPECT_TRUE(texts().empty());

  // The first failure left the status at "0001", so it must be reset before the second draw can
  // report its own result.
  job_.setOk();
  failCalls("PdfInsertTxt#2");  // the heading's last row
  EXPECT_EQ(draw('V', header()), "0001");
  EXPECT_EQ(message(), "ERRORE CREAZIONE RIGA");
  EXPECT_EQ(texts().size(), 2u);
}

}  // namespace
}  // namespace formtest
