// Code tables, record slots and the value formats of the unified form.
#include <gtest/gtest.h>

#include "engine/core/text/TextRules.h"
#include "engine/form_sections/CodeTables.h"
#include "engine/form_sections/FormRecords.h"
#include "engine/form_sections/PageTexts.h"
#include "engine/support/RecordBuilder.h"
#include "engine/unified_form/DeclarationsSection.h"

namespace {

using namespace engine::uf;
using namespace engine::sections;
using namespace engine::formrecords;

// Codes are matched whole: "01X" finds nothing and gives "", while an unknown deed title gives
// "CAUSALE ERRATA"; regimePhrase returns a blank-padded 25-character phrase, or "" when the code
// is unknown.
TEST(CodeTables, LookupsCompareWholeCodesInTableOrder) {
  EXPECT_EQ(rightDescription("01 "), "Propriet\xE0");
  EXPECT_EQ(rightDescription("01S"), "Propriet\xE0 Superficiaria");
  EXPECT_EQ(rightDescription("01X"), "");
  EXPECT_EQ(rightDescription("09 "), "");
  EXPECT_EQ(rightsTable().size(), 17u);
  EXPECT_EQ(deedTitleDescription("ATC"), "ATTO DI CONSEGNA");
  EXPECT_EQ(deedTitleDescription("VUF"), "VOLTURA D'UFFICIO");
  EXPECT_EQ(deedTitleDescription("XYZ"), "CAUSALE ERRATA");
  EXPECT_EQ(deedTitleTable().size(), 19u);
  EXPECT_EQ(regimePhrase('S'), " in separazione di beni  ");
  EXPECT_EQ(regimePhrase('P').size(), 25u);
  EXPECT_EQ(regimePhrase('X'), "");
}

TEST(CodeTables, RegisterLineByQualificationAndProvinceOffice) {
  struct Case {
    const char *qualification, *province, *number, *abbreviation, *text;
  } cases[] = {
      {"03", "TO", "01234", "Geom.", "ALBO DEI GEOMETRI DELLA PROVINCIA DI TORINO n. 01234"},
      {"06", "CM", "00007", "Per. Agr",
       "ALBO DEI PERITI AGRARI DEL CIRCONDARIO DI CASALE MONFERRATO n. 00007"},
      {"02", "  ", "12 4 ", "Ing.", "ALBO DEGLI INGEGNERI DELLA PROVINCIA DI  n. 12040"},
      {"01", "XX", "00001", "Arch.", "ALBO DEGLI ARCHITETTI DELLA PROVINCIA DI  n. 00001"},
      {"12", "RM", "00001", "Per. Agr",
       "IN QUALITA' DI PERITO AGRARIO DIPENDENTE DELLA PUBBLICA AMMINISTRAZIONE"},
      {"13", "RM", "00001", "", ""},
  };
  // A blank or unknown province leaves an empty name before "n.", blanks in the number become
  // zeros, qualification 12 gives a fixed text, and 13 gives neither abbreviation nor text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.qualification);
    const RegisterLine line = registerLine(c.qualification, c.province, c.number);
    EXPECT_EQ(line.abbreviation, c.abbreviation);
    EXPECT_EQ(line.text, c.text);
  }
}

TEST(FormRecords, EmptySlotsFollowEachRecordTypesRule) {
  // A slot holding only "0000" at offset 12 counts as empty, yet an all-blank reference slot does
  // not.
  EXPECT_TRUE(reference::isEmpty("            0000    "));
  EXPECT_FALSE(reference::isEmpty(std::string(20, ' ')));  // a blank reference still counts
  EXPECT_FALSE(utility::isEmpty("C            0000    "));
  EXPECT_TRUE(commonpart::isEmpty(std::string(32, ' ')));
  EXPECT_TRUE(commonpart::isEmpty("            0000                "));
  // Floor values alone make a common-part slot non-empty.
  EXPECT_FALSE(commonpart::isEmpty("                    T   1   2   "));  // floors only
  EXPECT_TRUE(address::isEmpty(std::string(68, ' ')));

  // Slots start at offset 17, 20 bytes each and counted from 1, so slot 2 begins at 37; a slot
  // past a short record's end reads as blanks.
  const std::string rec = testsupport::makeRecord({{17 + 20, "A  0001000120000    "}});
  EXPECT_EQ(entryOf(rec, reference::Entries, 2), "A  0001000120000    ");
  EXPECT_EQ(fieldOf(entryOf(rec, reference::Entries, 2), reference::ParcelNumber), "00012");
  EXPECT_EQ(entryOf("short", reference::Entries, 10), std::string(20, ' '));
}

TEST(FormText, ZeroSuppressionAndCutsAtBlanks) {
  // zeroSuppressed keeps the last n characters and blanks their leading zeros, so "000" becomes
  // three blanks; upToTwoBlanks cuts at the first double blank.
  EXPECT_EQ(engine::zeroSuppressed("0012", 4), "  12");
  EXPECT_EQ(engine::zeroSuppressed("1234", 3), "234");
  EXPECT_EQ(engine::zeroSuppressed("000", 3), "   ");
  EXPECT_EQ(engine::upToTwoBlanks("ROSSI  MARIO"), "ROSSI");
  EXPECT_EQ(engine::upToTwoBlanks("  X"), "");
}

}  // namespace
