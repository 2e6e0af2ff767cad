// Building form 2NB part II: the page's static layout, the building body's
// fields by their formats, the notes and installations, the blank form and the
// failures.

#include "engine/building_forms/Form2NBPart2.h"

#include <cstring>

#include "engine/building_forms/FrameFixture.h"

namespace formstest {
namespace {

using testsupport::RecordBuilder;

// Prints a block of three 350-byte records through engine::printForm2NBPart2. Each record stays
// blank until setRecord fills it, and the helpers below read back the texts and ticks drawn on
// page 1.
class Form2NBPart2Test : public RecordBlockTest<3, &engine::printForm2NBPart2> {
 protected:
  // Texts that show something between the heading and the footer.
  int visibleTexts() const {
    // A text counts only when its y lies strictly between 100 and 2560 and it holds a non-blank
    // character. A blank form therefore counts just the regular and bold layout texts, 115 + 12.
    int n = 0;
    for (const auto& t : texts())
      if (t.y > 100 && t.y < 2560 && t.text.find_first_not_of(' ') != std::string::npos) ++n;
    return n;
  }

  // Data texts at (x, y): the static rules under them left out.
  std::vector<std::string> dataAt(int x, int y) const {
    // The page is fixed at 1. A field's data and its underscore rule can share one position, so
    // any text holding '_' is dropped here. A blank data text " " stays in the result.
    std::vector<std::string> out;
    for (const auto& t : textsAt(x, y, 1))
      if (t.find('_') == std::string::npos) out.push_back(t);
    return out;
  }
};

// A leading blank and then 57 underscores, the shape every regular layout text keeps: it starts
// with a blank.
const std::string kLongRule = " " + std::string(57, '_');

TEST(Form2NBPart2Layout, TablesHoldOnePageAndFitTheTextField) {
  const auto layout = engine::forms::form2NBPart2Layout();
  EXPECT_EQ(layout.regular.size(), 115u);
  EXPECT_EQ(layout.bold.size(), 12u);
  EXPECT_EQ(layout.boxes.size(), 25u);
  EXPECT_EQ(layout.checkBoxes.size(), 15u);
  for (const auto& t : layout.regular) {
    EXPECT_EQ(t.page, '1');
    // Every regular layout text stays under 150 characters, the length at which FormFrame cuts a
    // longer text.
    EXPECT_LT(t.item.text.size(), 150u);
    EXPECT_EQ(t.item.text[0], ' ');
  }
  int rules = 0;
  for (const auto& t : layout.regular) rules += t.item.text == kLongRule;
  // Fifteen regular texts are this exact long rule.
  EXPECT_EQ(rules, 2 + 1 + 7 + 5);
}

// Texts are compared byte for byte with their coordinates, so a spelling such as "pevalente" and
// the single raw bytes after " m" must be kept exactly as they are.
TEST(Form2NBPart2Layout, TextsAreTheFormsOwnBytes) {
  const auto layout = engine::forms::form2NBPart2Layout();
  auto has = [&](const std::string& text, int x, int y) {
    for (const auto& t : layout.regular)
      if (t.item.text == text && t.item.x == x && t.item.y == y) return true;
    return false;
  };
  EXPECT_TRUE(has(" Rifinitura esterna pevalente", 1050, 1600));
  EXPECT_TRUE(has(" " + std::string(30, '_'), 1500, 1550));
  EXPECT_TRUE(has(" m\xB2", 1820, 1210));
  EXPECT_TRUE(has(" m\xB3", 1820, 850));
  EXPECT_TRUE(has(" Firma _____________________", 600, 300));
}

TEST_F(Form2NBPart2Test, EveryCheckBoxHasItsTick) {
  RecordBuilder body;
  body.type('P').at(120, "CEMENTO").at(148, "LAMIERA");
  // Thirteen '1' flags plus the two non-blank texts at 120 and 148 give one tick for each of the
  // 15 check boxes.
  for (int offset : {115, 116, 117, 118, 119, 140, 141, 142, 143, 144, 145, 146, 147}) body.at(offset, "1");
  setRecord(1, body);
  // "0000" is the status of a print that succeeded.
  EXPECT_EQ(print(), "0000");
  const auto layout = engine::forms::form2NBPart2Layout();
  // ticked looks for an "X" at (x + 2, y + 2) of each box.
  for (const auto& c : layout.checkBoxes) EXPECT_TRUE(ticked(c.x, c.y, 1)) << c.x << "," << c.y;
  EXPECT_EQ(tickCount(1), 15);
}

TEST_F(Form2NBPart2Test, BlankRecordsPrintOnePageOfStaticLayout) {
  EXPECT_EQ(print(), "0000");
  EXPECT_EQ(pages(), 1);
  // With no record filled, only the static layout is drawn and nothing is ticked.
  EXPECT_EQ(visibleTexts(), 115 + 12);
  EXPECT_EQ(tickCount(1), 0);
  // The title digit is the caller's.
  EXPECT_EQ(heading_.titleDigit[0], '0');
}

TEST_F(Form2NBPart2Test, BuildingBodyFieldsPrintByTheirFormats) {
  setRecord(1, RecordBuilder()
                   .type('P')
                   .at(17, "00012")
                   .at(22, "0A0000000000012")
                   .at(37, "000")
                   .at(40, "0042")
                   .at(44, "001230045")
                   .at(53, "    ")
                   .at(57, "A01")
                   .at(64, "000001234")
                   .at(77, "CAPANNONE INDUSTRIALE")
                   .at(107, "0000")
                   .at(111, "    ")
                   .at(115, "1")
                   .at(116, " ")
                   .at(117, "S")
                   .at(118, "0")
                   .at(119, "1")
                   .at(120, "LAMIERA GRECATA")
                   .at(145, "1")
                   .at(148, "000000000000000000000000000000")
                   .at(178, "LATEROCEMENTO")
                   .at(278, "00000000000000000005")
                   .at(298, "    ")
                   .at(302, "0012")
                   .at(306, "0000")
                   .at(326, "A001"));
  // Record 2's numbers go out at x 1870 and 1875 further down the page, after records of type 'P'
  // in record 1.
  setRecord(2, RecordBuilder().type('P').at(17, "003").at(20, "01").at(22, "000000").at(34, "0012500"));
  EXPECT_EQ(print(), "0000");

  // Leading zeros become blanks, and each dropped place moves the text 13 to the right. "00012"
  // loses three places, so "12" stands at 110 + 39. "0012500" loses two, so it stands at 1870 +
  // 26. The pair "123/45" comes after four blank places, so it starts at 660 + 52.
  struct Case {
    int x, y;
    std::string text;
  } cases[] = {
      {110 + 39, 2400, "12"},          // digits right-aligned
      {110, 2300, "0A0000000000012"},  // a letter: as it stands
      {400 + 26, 2130, "42"},
      {660 + 52, 2130, "123/45"},
      {160, 2080, "A01"},
      {110, 1900, "CAPANNONE INDUSTRIALE"},
      {870, 1650, " "},  // a blank year goes out as one blank
      {1630, 2290, "LAMIERA GRECATA"},
      {1510, 1800, "LATEROCEMENTO"},
      {1510, 1550, std::string(19, ' ') + "5"},
      {1480 + 52, 1360, " "},  // a blank area is not skipped
      {1480 + 26, 1310, "12"},
      {1870, 1210, "A001"},  // not tested for digits
      {1870 + 26, 1050, "3"},
      {1875 + 13, 1000, "1"},
      {1870 + 26, 850, "12500"},
  };
  // dataAt must return exactly one data text at each spot. A stray second text there, or a missing
  // one, fails the case.
  for (const auto& c : cases)
    EXPECT_EQ(dataAt(c.x, c.y), std::vector<std::string>{c.text}) << c.x << "," << c.y;

  // Blanks or zeros print nothing: sections, a blank sub-unit, a year, areas.
  for (int x = 160; x <= 160 + 3 * 13; x += 13) EXPECT_TRUE(dataAt(x, 2130).empty());
  // Stepping x by 13 covers every place the field's digits could shift to. A field of zeros or
  // blanks must print nothing at any of those places.
  for (int x = 890; x <= 890 + 4 * 13; x += 13) EXPECT_TRUE(dataAt(x, 2130).empty());
  for (int x = 660; x <= 660 + 10 * 13; x += 13) EXPECT_TRUE(dataAt(x, 2080).empty());
  EXPECT_TRUE(dataAt(450, 1650).empty());
  for (int x = 1480; x <= 1480 + 4 * 13; x += 13) EXPECT_TRUE(dataAt(x, 1260).empty());
  for (int x = 1870; x <= 1870 + 6 * 13; x += 13) EXPECT_TRUE(dataAt(x, 950).empty());
  EXPECT_TRUE(dataAt(1210, 1950).empty());

  // Flags tick only on '1'; "Altro" of box G ticks by its text, of box H (zeros) not.
  EXPECT_TRUE(ticked(1080, 2430, 1));
  EXPECT_TRUE(ticked(1500, 2430, 1));
  EXPECT_TRUE(ticked(1500, 2290, 1));
  EXPECT_TRUE(ticked(1500, 2100, 1));
  EXPECT_FALSE(ticked(1080, 1950, 1));
  // Exactly four ticks are drawn: the '1' flags at 115, 119 and 145, and the text at 120. The ' ',
  // 'S' and '0' at 116 to 118 tick nothing, and neither do the zeros at 148.
  EXPECT_EQ(tickCount(1), 4);
}

TEST_F(Form2NBPart2Test, NotesAndInstallationsWrapAtFiftyWithinTheirLines) {
  // Words of 30: one a line, so the notes need 9 lines and the installations 10.
  std::string notes, installations;
  // Eight words of 30 characters plus "II" and their blanks add up to 250. The substring cuts only
  // the final blank. Two 30-character words with a blank between them take 61 places, more than
  // the 50 allowed, so each word needs its own line.
  for (int i = 0; i < 9; ++i) notes += std::string(i == 8 ? 2 : 30, static_cast<char>('A' + i)) + " ";
  // Ten words of 29 characters plus a blank each fill exactly 300 characters.
  for (int i = 0; i < 10; ++i) installations += std::string(29, static_cast<char>('K' + i)) + " ";
  setRecord(2, RecordBuilder().at(41, notes.substr(0, 250)));
  setRecord(3, RecordBuilder().at(17, installations.substr(0, 300)));
  EXPECT_EQ(print(), "0000");
  for (int i = 0; i < 6; ++i) {
    const auto at = dataAt(105, 1000 - 50 * i);
    EXPECT_NE(std::find(at.begin(), at.end(), std::string(30, 'A' + i)), at.end()) << i;
  }
  EXPECT_TRUE(dataAt(105, 700).empty());
  for (int i = 0; i < 9; ++i) {
    const auto at = dataAt(105, 1500 - 50 * i);
    EXPECT_NE(std::find(at.begin(), at.end(), std::string(29, 'K' + i)), at.end()) << i;
  }
  // The installations stop after nine lines, from y 1500 down to 1100, so the tenth word, of 'T',
  // is never drawn.
  for (const auto& t : texts()) EXPECT_NE(t.text, std::string(29, 'T'));
}

TEST_F(Form2NBPart2Test, BlankFormPrintsOnlyTheLayout) {
  // In mode "SA" the record's number and its '1' flag are ignored, and only the layout is drawn.
  engine::moveField(heading_.mode, "SA");
  setRecord(1, RecordBuilder().type('P').at(17, "00012").at(115, "1"));
  EXPECT_EQ(print(), "0000");
  EXPECT_EQ(pages(), 1);
  EXPECT_EQ(visibleTexts(), 115 + 12);
  EXPECT_EQ(tickCount(1), 0);
}

TEST_F(Form2NBPart2Test, FailuresStopThePageWithTheirMessage) {
  struct Case {
    std::string fail;
    std::string message;
  } cases[] = {
      {"PdfCreateFont#3", "ERRORE IMPOSTAZIONE FONT"},
      {"PdfLine#150", "ERRORE CREAZIONE RIGA"},  // a check box's shadow
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fail);
    // Removing the record file restarts the call numbering. PdfCreateFont#3 and PdfLine#150 then
    // count from this print's first call.
    std::filesystem::remove(record_);
    job_.setOk();
    setRecord(1, RecordBuilder().type('P').at(115, "1"));
    failCalls(c.fail);
    EXPECT_EQ(print(), "0001");
    EXPECT_EQ(message(), c.message);
    // The failure stops the page before any data, so nothing is ticked.
    EXPECT_EQ(tickCount(1), 0);
  }
  // The block still holds the last case's record. When the page cannot be created, not a single
  // line is drawn.
  failCalls("PdfCreatePage");
  job_.setOk();
  std::filesystem::remove(record_);
  EXPECT_EQ(print(), "0001");
  EXPECT_TRUE(recordedpdf::only(calls(), "PdfLine").empty());
}

}  // namespace
}  // namespace formstest
