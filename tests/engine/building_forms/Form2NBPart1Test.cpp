// Building form 2NB part I: the static layout of both pages, the company site's
// fields on page 1, the estimate on page 2, the blank form and the failures.

#include "engine/building_forms/Form2NBPart1.h"

#include <cstring>

#include "engine/building_forms/FrameFixture.h"

namespace formstest {
namespace {

using testsupport::RecordBuilder;

// This is the static ruled line of the form. Estimate text lines on page 2 share its place at x
// 120.
const std::string kRule(117, '_');

// Fixture over five 350-character records. setRecord fills one record and print returns the job
// status, for example "0000".
class Form2NBPart1Test : public RecordBlockTest<5, &engine::printForm2NBPart1> {
 protected:
  // Texts on `page` that show something, between the heading and the footer.
  int visibleTexts(int page) const {
    // Blank texts and texts in the heading or footer bands (y ≤ 100 or y ≥ 2560) are not counted.
    int n = 0;
    for (const auto& t : texts())
      if (t.page == page && t.y > 100 && t.y < 2560 && t.text.find_first_not_of(' ') != std::string::npos)
        ++n;
    return n;
  }
  // Lines drawn between the heading and the footer.
  std::vector<Line> formLines() const {
    std::vector<Line> out;
    for (const auto& l : lines())
      if (l.y1 < 2560 && l.y2 < 2560 && l.y1 > 100) out.push_back(l);
    return out;
  }
  // The number of the PdfInsertTxt call (from 1) that put out `text` at (x, y).
  int insertCallAt(const std::string& text, int x, int y) const {
    // The result is the 1-based number of the call, used to build names such as "PdfInsertTxt#n".
    // It is 0 when no call matches.
    int n = 0;
    for (const auto& c : recordedpdf::only(calls(), "PdfInsertTxt")) {
      ++n;
      if (c.text(0) == text && c.integer(1) == x && c.integer(2) == y) return n;
    }
    return 0;
  }
};

template <typename Item>
int onPage(std::span<const Item> table, char page) {
  int n = 0;
  // Adding the bool counts items whose page byte equals page.
  for (const auto& item : table) n += item.page == page;
  return n;
}

TEST(Form2NBPart1Layout, TablesHoldEachPageInOrderAndFitTheTextField) {
  const auto layout = engine::forms::form2NBPart1Layout();
  // All 17 check boxes are on page 1, so page 2 has none.
  EXPECT_EQ(onPage(layout.regular, '1'), 99);
  EXPECT_EQ(onPage(layout.regular, '2'), 68);
  EXPECT_EQ(onPage(layout.bold, '1'), 7);
  EXPECT_EQ(onPage(layout.bold, '2'), 3);
  EXPECT_EQ(onPage(layout.boxes, '1'), 15);
  EXPECT_EQ(onPage(layout.boxes, '2'), 12);
  EXPECT_EQ(onPage(layout.checkBoxes, '1'), 17);
  EXPECT_EQ(layout.checkBoxes.size(), 17u);
  for (const auto& t : layout.regular) EXPECT_LT(t.item.text.size(), 150u) << t.item.text;
  // Page bytes never decrease along the regular table, so page 1 texts come before page 2 texts.
  for (std::size_t i = 1; i < layout.regular.size(); ++i)
    EXPECT_LE(layout.regular[i - 1].page, layout.regular[i].page);
  for (const auto& b : layout.boxes) EXPECT_EQ(b.box.lineValue, 1);
}

TEST(Form2NBPart1Layout, TextsAreTheFormsOwnBytes) {
  const auto layout = engine::forms::form2NBPart1Layout();
  auto has = [&](const std::string& text, int x, int y) {
    for (const auto& t : layout.regular)
      if (t.item.text == text && t.item.x == x && t.item.y == y) return true;
    return false;
  };
  // Exact byte strings and places. The escaped bytes must stay as written for a match.
  EXPECT_TRUE(
      has(" (1) ove i fabbricati siano stati edificati in epoche diverse, i singoli riferimenti "
          "temporali devono esseri indicati nella parte II del modello",
          105, 340));
  EXPECT_TRUE(has(" Scalo aereoportuale", 180, 1240));
  EXPECT_TRUE(has(" unit\xE0 a destinazione ordinaria", 450, 1800));
  EXPECT_TRUE(has(" m\xB3.", 1700, 420));
  EXPECT_TRUE(has(" \x80/m\xB2 - \x80/m\xB3", 1350, 2300));
  EXPECT_TRUE(has(std::string(117, '_'), 120, 1450));
  EXPECT_TRUE(has(std::string(117, '_'), 120, 860));
}

TEST_F(Form2NBPart1Test, EveryCheckBoxHasItsTick) {
  RecordBuilder site;
  // Fifteen flags hold '1', and two boxes tick through their text at 145 and 212, so 15 + 2 = 17
  // ticks: one for each check box.
  site.type('M').at(145, "FERROVIA").at(212, "ANTIFURTO");
  for (int offset : {135, 136, 139, 140, 143, 144, 185, 189, 190, 191, 192, 193, 194, 195, 196})
    site.at(offset, "1");
  setRecord(1, site);
  EXPECT_EQ(print(), "0000");
  const auto layout = engine::forms::form2NBPart1Layout();
  for (const auto& c : layout.checkBoxes) EXPECT_TRUE(ticked(c.x, c.y, 1)) << c.x << "," << c.y;
  EXPECT_EQ(tickCount(1), 17);
}

TEST_F(Form2NBPart1Test, BlankRecordsPrintTwoPagesOfStaticLayoutAndTheFormTitleDigit) {
  heading_.titleDigit[0] = '0';
  EXPECT_EQ(print(), "0000");
  // The printer writes '4' as the title digit, replacing the '0' set before the call.
  EXPECT_EQ(heading_.titleDigit[0], '4');
  EXPECT_EQ(pages(), 2);
  // Page 1 counts are the 99 regular and 7 bold static texts, with no data showing.
  EXPECT_EQ(visibleTexts(1), 99 + 7);
  // Blank Va, rent and rounded rent still print their 9 picture digits.
  EXPECT_EQ(textsAt(1000 + 9 * 13, 810, 2), std::vector<std::string>{"0,0"});
  EXPECT_EQ(textsAt(450 + 9 * 13, 605, 2), std::vector<std::string>{"0,0"});
  EXPECT_EQ(textsAt(1070 + 9 * 13, 605, 2), std::vector<std::string>{"0,0"});
  EXPECT_EQ(textsAt(1550 + 14 * 13, 605, 2), std::vector<std::string>{",00"});
  // The static 68 regular and 3 bold texts, plus the four picture outputs above.
  EXPECT_EQ(visibleTexts(2), 68 + 3 + 4);
  EXPECT_EQ(tickCount(1), 0);
  // Page 1: 15 boxes and 17 check boxes of 4 + 2 lines; page 2: 12 boxes.
  EXPECT_EQ(formLines().size(), (15 + 17 + 12) * 4u + 17 * 2u);
  // A check box at (135, 1520) with its shadow.
  const auto l = lines();
  // The box's vertical edge runs from y − 3 to y + 27. The shadow lines start 3 to the right and 6
  // below: (138, 1514) to (168, 1514), then down to 1544.
  EXPECT_NE(std::find(l.begin(), l.end(), Line{0, 135, 1517, 135, 1547}), l.end());
  EXPECT_NE(std::find(l.begin(), l.end(), Line{1, 138, 1514, 168, 1514}), l.end());
  EXPECT_NE(std::find(l.begin(), l.end(), Line{1, 168, 1514, 168, 1544}), l.end());
}

TEST_F(Form2NBPart1Test, CompanySiteFieldsPrintAtTheirPlaces) {
  // 15 + 1 + 30 + 1 + 13 = 60 characters. The blanks let it split into lines of at most 40.
  const std::string company =
      std::string(15, 'A') + " " + std::string(30, 'B') + " " + std::string(13, 'C');  // 60
  setRecord(1, RecordBuilder()
                   .type('M')
                   .at(17, "012")
                   .at(20, "0042")
                   .at(24, "001230045")
                   .at(33, "000000012")
                   .at(42, "A12")
                   .at(45, "0007")
                   .at(58, "0003")
                   .at(62, "1975")
                   .at(66, "0000")
                   .at(70, company)
                   .at(130, "03")
                   .at(132, "000")
                   .at(135, "1")
                   .at(136, "X")
                   .at(137, "05")
                   .at(139, "2")
                   .at(140, "1")
                   .at(141, "00")
                   .at(145, "ELIPORTO")
                   .at(185, " ")
                   .at(186, "040")
                   .at(189, "1")
                   .at(197, "TELECAMERE")
                   .at(252, "ASFALTO"));
  setRecord(2, RecordBuilder()
                   .type('O')
                   .at(57, "0250")
                   .at(61, "RETE METALLICA")
                   .at(201, "001234")
                   .at(207, "000000")
                   .at(231, "012000")
                   .at(237, "045"));
  EXPECT_EQ(print(), "0000");

  struct Case {
    int x, y;
    std::string text;
  } cases[] = {
      {280, 2450, " 12"},      // section of digits keeps its blank
      {480 + 26, 2450, "42"},  // sheet right-aligned in 4
      {630 + 52, 2450, "123/45"}, {280, 2400, "A12"},
      {480 + 39, 2400, "7"},      {910 + 39, 2400, "3"},
      {350, 2200, "1975"},        {400 + 13, 1850, "3"},
      {700 + 13, 1460, "5"},      {270, 1180, "ELIPORTO"},
      {700, 920, " 40"},  // weighbridge flag blank: capacity printed, no tick
      {550, 570, "TELECAMERE"},   {1230, 2340, "ASFALTO"},
      {1830, 1780, " 250"},       {1230, 1720, "RETE METALLICA"},
      {1830 + 26, 1020, "1.234"}, {1560 + 13, 600, "12.000"},
      {1830 + 13, 600, "45"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(textsAt(c.x, c.y, 1), std::vector<std::string>{c.text}) << c.x << "," << c.y;
  for (const auto& t : texts()) {
    if (t.text == "1975") {
      // Printed size is 9 with the bold font.
      EXPECT_EQ(t.font + " " + std::to_string(t.size), "Times-Bold 9.000000");
    }
  }

  // Zeros print nothing: second parcel, renovation year, units, road distance, covered area.
  EXPECT_TRUE(textsAt(853, 2200, 1).empty());
  EXPECT_TRUE(textsAt(700 + 13, 1360, 1).empty());
  EXPECT_TRUE(textsAt(700, 1360, 1).empty());
  for (int x = 1830; x <= 1830 + 7 * 13; x += 13) EXPECT_TRUE(textsAt(x, 920, 1).empty());
  // Every character place of the covered area (10 × 13 past 880) must stay empty, not only the
  // first.
  for (int x = 880; x <= 880 + 10 * 13; x += 13) EXPECT_TRUE(textsAt(x, 2450, 1).empty());

  // The company on three lines of at most 40 from y 2000 by 80.
  const auto l1 = textsAt(120, 2000, 1), l2 = textsAt(120, 1920, 1), l3 = textsAt(120, 1840, 1);
  ASSERT_EQ(l1.size(), 1u);
  ASSERT_EQ(l2.size(), 1u);
  ASSERT_EQ(l3.size(), 1u);
  // Rejoined with single blanks, the three lines give back the 60 characters, so the breaks fall
  // on the two blanks.
  EXPECT_EQ(l1[0] + " " + l2[0] + " " + l3[0], company);

  // Only flags holding '1' tick; the "Altro" of box D ticks by its text.
  EXPECT_TRUE(ticked(135, 1520, 1));
  EXPECT_FALSE(ticked(135, 1460, 1));
  EXPECT_FALSE(ticked(980, 1440, 1));
  EXPECT_TRUE(ticked(135, 1360, 1));
  EXPECT_TRUE(ticked(135, 1180, 1));
  EXPECT_FALSE(ticked(135, 920, 1));
  EXPECT_TRUE(ticked(135, 870, 1));
  EXPECT_FALSE(ticked(135, 500, 1));
  EXPECT_EQ(tickCount(1), 4);
}

TEST_F(Form2NBPart1Test, WeighbridgeFlagZeroHidesTheCapacity) {
  setRecord(1, RecordBuilder().type('M').at(185, "0").at(186, "040"));
  EXPECT_EQ(print(), "0000");
  // "0" at 185 hides the capacity, whereas the blank at 185 in the previous test printed " 40".
  EXPECT_TRUE(textsAt(700, 920, 1).empty());
  EXPECT_EQ(tickCount(1), 0);
}

TEST_F(Form2NBPart1Test, EstimateValuesAndTableRowsPrintOnPageTwo) {
  setRecord(2, RecordBuilder()
                   .type('O')
                   .at(252, "0000")
                   .at(274, "000123456")
                   .at(283, "00200")
                   .at(288, "000006172")
                   .at(297, "0000000012345"));
  // Rows only in the second estimate record: rows 7 to 12.
  setRecord(3, RecordBuilder().type('O').at(17, "0"));
  const std::string row =
      "012CAPANNONPRODUZIONE          0015000012345"
      "00012345";
  // The row runs 52 characters, so the next row starts at 18 + 52 = 70 with "A1 ", and the rest of
  // it is blank.
  setRecord(4, RecordBuilder().type('O').at(17, "1").at(18, row).at(18 + 52, "A1 "));
  // Record 5 has its flag set, but its text is not printed because record 4 already fills the
  // table.
  setRecord(5, RecordBuilder().type('O').at(17, "1").at(18, "TESTO CHE NON VA STAMPATO"));
  EXPECT_EQ(print(), "0000");

  struct Case {
    int x, y;
    std::string text;
  } cases[] = {
      {1000 + 52, 810, "12.345,6"}, {450 + 52, 605, "12.345,6"},     {790, 605, "0,0200"},
      {1070 + 91, 605, "617,2"},    {1550 + 11 * 13, 605, "123,45"}, {130, 1957, " 12"},
      {250, 1957, "CAPANNON"},      {450, 1957, "PRODUZIONE"},       {1150 + 26, 1957, "1.500"},
      {1360 + 39, 1957, "123,45"},  {1650 + 52, 1957, "12.345"},     {130, 1907, "A1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(textsAt(c.x, c.y, 2), std::vector<std::string>{c.text}) << c.x << "," << c.y;
  // A figure made only of zeros prints nothing.
  EXPECT_TRUE(textsAt(900, 2400, 2).empty());  // the four-digit figure of zeros
  // The second row's blank size prints nothing; its blank values print ,00 and 0.
  EXPECT_TRUE(textsAt(1150 + 7 * 13, 1907, 2).empty());
  EXPECT_EQ(textsAt(1360 + 6 * 13, 1907, 2), std::vector<std::string>{",00"});
  EXPECT_EQ(textsAt(1650 + 9 * 13, 1907, 2), std::vector<std::string>{"0"});
  // Rows of record 3 stay empty; record 5's text is not printed with a table.
  for (int y = 2257; y >= 2007; y -= 50) EXPECT_TRUE(textsAt(130, y, 2).empty());
  // All nine text lines hold only the rule: no estimate text was printed.
  for (int y = 1260; y >= 860; y -= 50) EXPECT_EQ(textsAt(120, y, 2), std::vector{kRule});
}

TEST_F(Form2NBPart1Test, EstimateTextRunsOverTheThreeRecordsWrappedAtSeventyOnNineLines) {
  // Words of 40: one word a line, so 900 characters need more than nine lines.
  std::string text;
  // 22 words of 41 characters make 902. Records 3 to 5 take 300 each, so the last two characters
  // are dropped.
  for (int i = 0; i < 22; ++i) text += std::string(40, static_cast<char>('A' + i)) + " ";
  setRecord(3, RecordBuilder().type('O').at(17, "1").at(18, text.substr(0, 300)));
  setRecord(4, RecordBuilder().type('O').at(17, "0").at(18, text.substr(300, 300)));
  setRecord(5, RecordBuilder().type('O').at(17, " ").at(18, text.substr(600, 300)));
  EXPECT_EQ(print(), "0000");
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(textsAt(120, 1260 - 50 * i, 2), (std::vector<std::string>{kRule, text.substr(41 * i, 40)}));
  // A tenth line would be at 810; words 10 to 22 are not printed.
  EXPECT_TRUE(textsAt(120, 810, 2).empty());
}

TEST_F(Form2NBPart1Test, EstimateTextNeedsTextInTheFirstRecord) {
  // Record 3 has its flag set but no text, so record 4's text is ignored.
  setRecord(3, RecordBuilder().type('O').at(17, "1"));
  setRecord(4, RecordBuilder().type('O').at(17, "1").at(18, "ALTRO TESTO"));
  EXPECT_EQ(print(), "0000");
  EXPECT_EQ(textsAt(120, 1260, 2), std::vector{kRule});
}

TEST_F(Form2NBPart1Test, BlankFormPrintsTheLayoutOfBothPagesWithTheExtraBoldCall) {
  engine::moveField(heading_.mode, "SA");
  setRecord(1, RecordBuilder().type('M').at(62, "1975").at(135, "1"));
  setRecord(2, RecordBuilder().type('O').at(274, "000123456"));
  EXPECT_EQ(print(), "0000");
  EXPECT_EQ(pages(), 2);
  EXPECT_EQ(visibleTexts(1), 99 + 7);
  EXPECT_EQ(visibleTexts(2), 68 + 3);
  EXPECT_EQ(tickCount(1), 0);
  // Bold for each page's headings, and once more before the data of page 1.
  int bold = 0;
  for (const auto& f : recordedpdf::only(calls(), "PdfCreateFont"))
    bold += f.text(0) == "Times-Bold" && f.text(2) == "Times-Bold";
  // Two bold calls for the page headings and one more before page 1 data make 3, even though "SA"
  // prints no data.
  EXPECT_EQ(bold, 3);
}

TEST_F(Form2NBPart1Test, FailuresStopTheFormWithTheirMessage) {
  setRecord(1, RecordBuilder().type('M').at(62, "1975"));
  print();
  // The call numbers are taken from a successful run, so each failure case below targets a known
  // call.
  const int dataText = insertCallAt("1975", 350, 2200);
  const int pageTwoText = insertCallAt(" IL TECNICO", 105, 400);
  ASSERT_GT(dataText, 0);
  ASSERT_GT(pageTwoText, 0);
  struct Case {
    std::string fail;
    std::string message;
    int pages;
  } cases[] = {
      {"PdfCreateFont#3", "ERRORE IMPOSTAZIONE FONT", 1},  // the extra bold call
      {"PdfInsertTxt#" + std::to_string(dataText), "ERRORE CREAZIONE RIGA", 1},
      {"PdfLine#100", "ERRORE CREAZIONE RIGA", 1},  // a check box of page 1
      {"PdfInsertTxt#" + std::to_string(pageTwoText), "ERRORE CREAZIONE RIGA", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fail);
    std::filesystem::remove(record_);
    job_.setOk();
    heading_.pageOpen[0] = '1';
    failCalls(c.fail);
    // Each failure gives status "0001". The page count shows whether page 2 was opened before the
    // failure.
    EXPECT_EQ(print(), "0001");
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(pages(), c.pages);
  }
}

TEST_F(Form2NBPart1Test, AFailedPageOpeningDrawsNothingMore) {
  failCalls("PdfCreatePage");
  EXPECT_EQ(print(), "0001");
  // With the first page opening failed, not one line is drawn.
  EXPECT_TRUE(recordedpdf::only(calls(), "PdfLine").empty());
  EXPECT_EQ(pages(), 1);
}

}  // namespace
}  // namespace formstest
