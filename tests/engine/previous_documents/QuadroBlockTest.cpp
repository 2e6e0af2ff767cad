/*
 * Tests drawFramedBlock, which draws one framed block for a record kind onto the page its caller
 * already opened. The helper copies a built record, overwrites its first character with the kind
 * and returns the job status as text, where "0000" means success. Each test checks boxes and texts
 * at fixed page coordinates. Kinds 'A', 'V', 'D', 'G' and 'F' each fill the frame with their own
 * rows, and an unknown kind gets the frame alone. The last test forces one text insertion to fail
 * and checks the status and message it leaves.
 */
#include <string>
#include <vector>

#include "engine/previous_documents/FramedBlock.h"
#include "engine/previous_documents/PagesFixture.h"

namespace {

using pdtest::PagesTest;
using testsupport::RecordBuilder;

class QuadroBlockTest : public PagesTest {
 protected:
  // The kind parameter wins over whatever the builder put at position 0, so one record can be
  // drawn as several kinds. The status is copied into a std::string so that later draws cannot
  // change a result already returned.
  std::string block(char kind, const RecordBuilder& r) {
    std::string rec = r.str();
    rec[0] = kind;
    engine::drawFramedBlock(kind, rec, job_);
    return std::string(job_.statusView());
  }
  // The block draws on the page its caller opened (none here).
  ::testing::AssertionResult onBlock(const std::string& text, int x, int y) const {
    return drawnAt(text, x, y, 0);
  }
};

// The frame is a 50-high title band from 2540 down to 2490, with a 300-high body below it down to
// 2190.
TEST_F(QuadroBlockTest, UnknownKindGetsTheFrameAlone) {
  ASSERT_EQ(block('X', RecordBuilder().at(17, "15032019")), "0000");
  EXPECT_TRUE(hasBox(100, 2540, 2000, 2490));
  EXPECT_TRUE(hasBox(100, 2490, 2000, 2190));
  EXPECT_TRUE(texts().empty());
}

// A date of all zeros at 34 must print nowhere, while "000120" prints as "   120", with leading
// zeros turned to blanks. The pair "001002" prints as two separate three-wide numbers, "  1" and "
// 2".
TEST_F(QuadroBlockTest, QuadroAValuesAndHoldersLine) {
  ASSERT_EQ(block('A', RecordBuilder()
                           .at(17, "15032019")
                           .at(28, "000120")
                           .at(34, "00000000")
                           .at(69, "11")
                           .at(91, "000")
                           .at(94, "001002")
                           .at(100, "003")
                           .at(286, "0")
                           .at(339, "000045")),
            "0000");
  EXPECT_TRUE(onBlock(" Quadro A | ", 105, 2500));
  EXPECT_TRUE(onBlock("Unita' in costituzione n.", 1460, 2350));
  EXPECT_TRUE(onBlock("   120", 330, 2450));
  EXPECT_TRUE(find("00/00/0000").empty());
  EXPECT_TRUE(onBlock("  1", 1050, 2450));
  EXPECT_TRUE(onBlock("  2", 1150, 2450));
  EXPECT_TRUE(onBlock("45    ", 1850 + 52, 2450));
  EXPECT_TRUE(onBlock("Nuova costruzione", 300, 2400));
  EXPECT_TRUE(onBlock("15/03/2019", 1800, 2400));
  // The unit count after the label is never set in this record, so it prints as six blanks.
  EXPECT_TRUE(onBlock("      ", 1938, 2350));
  EXPECT_TRUE(onBlock(" Intestati          n.", 105, 2300));
  EXPECT_TRUE(onBlock("  3", 350, 2300));
}

// Seven flags at 56 are joined with commas and wrapped when a row reaches its limit. The first row
// keeps its trailing comma and the last loses it. After two reason rows, the date row falls to
// 2200.
TEST_F(QuadroBlockTest, QuadroBCausaliBreakAtTheirLimitsAndLoseTheLastComma) {
  ASSERT_EQ(block('V', RecordBuilder().at(17, "15032019").at(56, "1111111").at(85, "002")), "0000");
  EXPECT_TRUE(
      onBlock(" divisione, frazionamento per trasferimento diritti, fusione, ampliamento, "
              "demolizione totale,",
              300, 2300));
  EXPECT_TRUE(onBlock(" demolizione parziale, diversa distribuzione degli spazi interni", 300, 2250));
  EXPECT_TRUE(onBlock("realizzata il 15/03/2019", 300, 2200));
  EXPECT_TRUE(onBlock("2  ", 1950 + 26, 2450));
}

TEST_F(QuadroBlockTest, QuadroBComposedCausaliAndNoFlags) {
  ASSERT_EQ(block('V', RecordBuilder()
                           .at(17, "00032019")
                           .at(67, "11")
                           .at(127, "ABITAZIONE  X")
                           .at(162, "NEGOZIO")
                           .at(197, "ALTRO MOTIVO")),
            "0000");
  // The two texts at 127 and 162 are joined into a single "(da ... a ...)" reason, and the free
  // text at 197 follows after a comma.
  EXPECT_TRUE(onBlock(" Variazione della destinazione (da ABITAZIONE a NEGOZIO),  ALTRO MOTIVO", 300, 2300));
  // A zero day in the date suppresses the whole date row.
  EXPECT_TRUE(find("realizzata il 00/03/2019").empty());

  // With no flags set, a single blank reason row still prints, so the date row rises to 2250.
  ASSERT_EQ(block('V', RecordBuilder().at(17, "15032019")), "0000");
  EXPECT_TRUE(onBlock(" ", 300, 2300));
  EXPECT_TRUE(onBlock("realizzata il 15/03/2019", 300, 2250));
}

// A zero date at 17 prints nowhere, but "000000" at 339 prints unchanged at 1350, unlike in kind
// 'A'. The value placed at 86 appears without its first character.
TEST_F(QuadroBlockTest, QuadroVNumbersAndRegisterLine) {
  ASSERT_EQ(block('D', RecordBuilder()
                           .at(17, "00000000")
                           .at(25, "VEN")
                           .at(78, "01022020")
                           .at(86, "1234567")
                           .at(152, "004")
                           .at(155, "002")
                           .at(164, "001002")
                           .at(286, "1")
                           .at(287, "H501")
                           .at(292, "A01")
                           .at(295, "0012")
                           .at(299, "001230045")
                           .at(308, "0003")
                           .at(339, "000000")),
            "0000");
  EXPECT_TRUE(onBlock("VEN", 240, 2450));
  EXPECT_TRUE(onBlock("000000", 1350, 2450));
  EXPECT_TRUE(onBlock("01/02/2020", 240, 2400));
  EXPECT_TRUE(onBlock("234567", 550, 2400));
  EXPECT_TRUE(find("00/00/0000").empty());
  EXPECT_TRUE(onBlock("2     ", 1350 + 65, 2350));
  // The flag "1" at 286 adds this row with the fields from 287 to 311. "001230045" prints as "
  // 123/45", split into a zero-suppressed number, a slash and a second number.
  EXPECT_TRUE(onBlock(" Gi\xE0 in atti al C.E.U. con Idc", 105, 2200));
  EXPECT_TRUE(onBlock("H501", 600, 2200));
  EXPECT_TRUE(onBlock("A01", 780, 2200));
  EXPECT_TRUE(onBlock("12  ", 940 + 26, 2200));
  EXPECT_TRUE(onBlock("    123/45", 1100, 2200));
  EXPECT_TRUE(onBlock("3   ", 1340 + 39, 2200));
}

TEST_F(QuadroBlockTest, QuadroCLayouts) {
  // Three flags at 71 fill two rows, and the holders row follows at 2200, one row lower than in
  // kind 'A'.
  ASSERT_EQ(block('G', RecordBuilder().at(17, "15032019").at(71, "111").at(100, "002").at(286, "0")), "0000");
  EXPECT_TRUE(
      onBlock(" Edificazione su area urbana, Unita' afferenti edificate in sopraelevazione,", 250, 2300));
  EXPECT_TRUE(onBlock(" Unita' afferenti edificate su aree di corte", 250, 2250));
  EXPECT_TRUE(onBlock(" Intestati          n.", 105, 2200));

  // For kind 'F', the fields at 232 and 248 form a single row.
  ASSERT_EQ(block('F', RecordBuilder().at(17, "15032019").at(232, "0010012001230000").at(248, "0004")),
            "0000");
  EXPECT_TRUE(onBlock(" - idc :   1  12  123        4 -", 250, 2300));
}

TEST_F(QuadroBlockTest, AStaticRowRefusedBeforeTheLastIsReported) {
  // The third call to the text insertion fails, and it is not the last static row of the block.
  // The block stops with status "0001" and sets the matching message.
  failCalls("PdfInsertTxt#3");
  EXPECT_EQ(block('A', RecordBuilder().at(17, "15032019")), "0001");
  EXPECT_EQ(message(), "ERRORE CREAZIONE RIGA");
}

}  // namespace
