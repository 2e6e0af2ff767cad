// The building form 1NB part I: its two pages' static content and the fields of
// the 'B' record and the record after it, at the places the form gives them.

#include "engine/building_forms/Form1NBPart1.h"

#include "engine/building_forms/FrameFixture.h"

namespace formstest {
namespace {

using testsupport::makeRecord;

// Fixture for printForm1NBPart1. It sets the heading's title digit to '2' and passes the printer a
// 700-character block made of two 350-character records: the 'B' record, then the record after it.
class Form1NBPart1Test : public FrameTest {
 protected:
  // The base setup runs first, and the title digit is then written into the heading it prepared.
  void SetUp() override {
    FrameTest::SetUp();
    heading_.titleDigit[0] = '2';
  }
  // The second record defaults to 350 blanks, so tests that only check page 1 can pass a single
  // record. An ASSERT inside a void helper returns from print only, so a block of the wrong size
  // skips the printer call rather than ending the calling test.
  void print(const std::string& first, const std::string& second = std::string(350, ' ')) {
    block_ = first + second;
    ASSERT_EQ(block_.size(), 700u);
    // The printer gets only a pointer into block_ and no length, so the 700-character check above
    // is the only bound on what it reads.
    engine::printForm1NBPart1(job_, heading_, block_.data());
  }
  std::string block_;
};

TEST_F(Form1NBPart1Test, TablesHoldEachPageOfTheForm) {
  const auto layout = engine::forms::form1NBPart1Layout();
  // Page 2 counts follow by subtraction. For example, 231 − 125 = 106 regular texts, and 152 − 69
  // = 83 check boxes, which is the second figure passed at the end of the next test.
  expectLayoutCounts(layout, {.regular = 231,
                              .regularOnFirstPage = 125,
                              .bold = 11,
                              .boldOnFirstPage = 5,
                              .boxes = 24,
                              .boxesOnFirstPage = 10,
                              .checkBoxes = 152,
                              .checkBoxesOnFirstPage = 69});
  // A longer text fails and shows its own text in the message.
  for (const auto& t : layout.regular) EXPECT_LE(t.item.text.size(), 149u) << t.item.text;
}

// Each check box of the form is the place of a tick of some field value.
TEST_F(Form1NBPart1Test, EveryCheckBoxHasItsTick) {
  // Each pair is (page 1 record, page 2 record). Single-value fields take a different value in
  // each of the three prints, so every position box gets its tick once. For example, offset 75 is
  // "1", "2", "3" and offset 106 is "1", "2", "3". Runs of '1' at 227, 17, 60, 107 and 179 set
  // whole groups of flags in one print.
  const std::vector<std::pair<std::string, std::string>> blocks = {
      {makeRecord({{75, "1"},
                   {76, "0"},
                   {102, "0"},
                   {106, "1"},
                   {149, "11"},
                   {176, "ALTRO"},
                   {217, "ALTRO"},
                   {227, std::string(36, '1')}}),
       makeRecord({{17, std::string(28, '1')},
                   {60, std::string(15, '1')},
                   {107, std::string(48, '1')},
                   {179, std::string(41, '1')},
                   {235, "11111"},
                   {256, "0"}})},
      {makeRecord({{75, "2"}, {76, "1"}, {102, "1"}, {106, "2"}}), makeRecord({{256, "1"}})},
      {makeRecord({{75, "3"}, {106, "3"}}), makeRecord({})},
  };
  // The lambda captures this so that each pair goes through the fixture's print. ticksOver
  // collects the ticks of all three prints.
  const auto ticks = ticksOver(blocks, [this](const auto& block) { print(block.first, block.second); });
  // The expected counts per page are 69 for page 1 and 83 for page 2, matching the layout counts
  // checked above.
  expectEveryCheckBoxTicked(engine::forms::form1NBPart1Layout(), ticks, {69, 83});
}

TEST_F(Form1NBPart1Test, BlankFormShowsOnlyTheStaticContent) {
  // With mode "SA" the data is ignored. Offset 81 holds "012" and the second record sets a flag,
  // yet nothing is ticked and nothing shows at (450, 1650), where the "dwellings 012" case below
  // prints " 12".
  engine::moveField(heading_.mode, "SA");
  print(makeRecord({{16, "B"}, {81, "012"}}), makeRecord({{17, "1"}}));
  EXPECT_EQ(status(), "0000");
  EXPECT_EQ(pages(), 2);
  EXPECT_EQ(tickCount(1) + tickCount(2), 0);
  EXPECT_TRUE(textsAt(450, 1650).empty());
  // Page 2 ends with its last check box: (1890, 550) and its shadow.
  const auto all = lines();
  // A check box's shadow edge runs at x + 33 from y − 6 to y + 24. So (1890, 550) gives (1923,
  // 544)–(1923, 574).
  EXPECT_EQ(all.back(), (Line{1, 1923, 544, 1923, 574}));
  EXPECT_EQ(textsAt(1050, 250, 2),
            std::vector<std::string>{" L'incaricato_____________________________________________"});
  EXPECT_EQ(textsAt(1400, 1200, 1).size(), 0u);
  EXPECT_EQ(textsAt(1500, 2300, 1), std::vector<std::string>{" (m\xB2 ______)"});
}

// A place on page 1 and what is expected there. "X" stands for a tick instead of a text.
struct Expect {
  int x, y;
  std::string text;
};

TEST_F(Form1NBPart1Test, FirstPageFieldsFollowTheirFormats) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::size_t, std::string>> fields;
    std::vector<Expect> printed;             // texts at these places (X: a tick of the box there)
    std::vector<std::pair<int, int>> empty;  // nothing at these places
  };
  // Each case overwrites fields of a blank 'B' record. Zeros generally print nothing: year 0000,
  // dwellings 000, staircases 000. The year 1900 prints "antec. 1942" in place of the digits.
  // Offset 75 = "4" ticks none of the three boxes, while "0" ticks the one at 180. The complex
  // count shows, right-aligned in 4 ("0000" gives "   0"), only when offset 76 is "1". Parcel
  // "00123" + "0004" gives "     123/4" in 10 places.
  const std::vector<Case> cases = {
      {"year 1900", {{67, "1900"}, {71, "1985"}}, {{330, 2200, "antec. 1942"}, {870, 2200, "1985"}}, {}},
      {"year 0000", {{67, "0000"}, {71, "0000"}}, {}, {{330, 2200}, {870, 2200}}},
      {"year 1956", {{67, "1956"}}, {{330, 2200, "1956"}}, {}},
      {"position 2", {{75, "2"}}, {{420, 1950, "X"}}, {{180, 1950}, {680, 1950}}},
      {"position 4", {{75, "4"}}, {}, {{180, 1950}, {420, 1950}, {680, 1950}}},
      {"position 0", {{75, "0"}}, {{180, 1950, "X"}}, {}},
      {"complex yes", {{76, "1"}, {77, "0000"}}, {{830, 1900, "X"}, {930, 1850, "   0"}}, {{680, 1900}}},
      {"complex no", {{76, "0"}, {77, "0005"}}, {{680, 1900, "X"}}, {{930, 1850}, {830, 1900}}},
      {"dwellings 000", {{81, "000"}}, {}, {{180, 1650}, {450, 1650}}},
      {"dwellings 012", {{81, "012"}}, {{180, 1650, "X"}, {450, 1650, " 12"}}, {}},
      {"section A", {{17, "A  "}, {20, "0007"}}, {{280, 2450, "A"}, {470, 2450, "   7"}}, {}},
      {"section 007", {{42, "007"}, {45, "0000"}}, {{280, 2400, "  7"}}, {{470, 2400}}},
      {"parcel",
       {{24, "00123"}, {29, "0004"}, {33, "00000"}, {38, "0001"}},
       {{640, 2450, "     123/4"}},
       {{850, 2450}}},
      {"ratio 01,50",
       {{125, "0150"}, {129, "0050"}},
       {{910, 700, " 1"}, {950, 700, ","}, {960, 700, "50"}, {910, 650, "00"}, {960, 650, "50"}},
       {}},
      {"ratio 00,00", {{125, "0000"}, {129, "0000"}}, {}, {{950, 700}, {950, 650}}},
      {"staircases 003", {{103, "003"}}, {{720, 1300, "  3"}}, {}},
      {"staircases 000", {{103, "000"}}, {}, {{720, 1300}}},
      {"meeting room",
       {{157, "0040"}, {161, "000"}},
       {{1850, 2300, "X"}, {1580, 2300, "  40"}},
       {{1850, 2250}, {1580, 2250}}},
      {"other use",
       {{176, "SOFFITTA  "}, {217, "0000000000"}},
       {{1850, 2050, "X"}, {1450, 2050, "SOFFITTA"}},
       {{1850, 1600}, {1450, 1600}}},
      {"lodge", {{149, "1"}, {150, "2"}}, {{1850, 2400, "X"}}, {{1850, 2350}}},
      {"floors",
       {{107, "003"}, {110, "000"}, {133, "01"}},
       {{400, 950, "  3"}, {520, 450, " 1"}},
       {{700, 950}}},
  };
  // Removing the record file and resetting the job's status before each case keeps the texts,
  // ticks and status read afterwards to this case's print.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(record_);
    job_.setOk();
    std::string rec = makeRecord({{16, "B"}});
    // replace overwrites exactly value.size() characters, so the record stays 350 long and print's
    // size check holds.
    for (const auto& [offset, value] : c.fields) rec.replace(offset, value.size(), value);
    print(rec);
    // The first case whose print fails stops the whole test here.
    ASSERT_EQ(status(), "0000");
    for (const auto& e : c.printed) {
      if (e.text == "X") {
        EXPECT_TRUE(ticked(e.x, e.y, 1)) << e.x << "," << e.y;
      } else {
        EXPECT_EQ(textsAt(e.x, e.y, 1), std::vector<std::string>{e.text}) << e.x << "," << e.y;
      }
    }
    for (const auto& [x, y] : c.empty) {
      EXPECT_FALSE(ticked(x, y, 1)) << x << "," << y;
      // This scans every recorded text for one placed exactly at (x, y) on page 1. Any match is
      // reported as a failure without stopping the loop.
      for (const auto& t : texts())
        if (t.page == 1 && t.x == x && t.y == y) ADD_FAILURE() << "text at " << x << "," << y;
    }
  }
}

TEST_F(Form1NBPart1Test, FacadeGridRepeatsTheOtherExposureText) {
  // Flags are set at 227 and 245, and the other-exposure text at 263 is "CANALE".
  std::string rec = makeRecord({{16, "B"}, {227, "10000001"}, {245, "000000011"}, {263, "CANALE"}});
  print(rec);
  const std::vector<std::pair<int, int>> ticks = {{1550, 1100}, {1550, 550}, {1780, 550}, {1780, 500}};
  for (const auto& [x, y] : ticks) EXPECT_TRUE(ticked(x, y, 1)) << x << "," << y;
  // (1100, 550) holds both static and data text. The count of 3 only works if the static text and
  // the two data copies share that exact place.
  const auto altro = textsAt(1100, 550, 1);
  EXPECT_EQ(altro.size(), 3u);  // the static " Altro" and the text twice
  EXPECT_EQ(std::count(altro.begin(), altro.end(), "CANALE"), 2);
}

TEST_F(Form1NBPart1Test, AllBlankBuildingRecord) {
  print(makeRecord({{16, "B"}}));
  EXPECT_EQ(status(), "0000");
  // "Isolato", the nine counts and the eleven areas and places with a box.
  EXPECT_EQ(tickCount(1), 1 + 9 + 11);
  // A blank position field ticks the same box as "position 0".
  EXPECT_TRUE(ticked(180, 1950, 1));
  EXPECT_TRUE(textsAt(280, 2450, 1).empty());
  EXPECT_TRUE(textsAt(640, 2450, 1).empty());
  // A blank ratio still prints its comma. The "ratio 00,00" case, with zeros, prints none at (950,
  // 700).
  EXPECT_EQ(textsAt(950, 700, 1), std::vector<std::string>{","});
  EXPECT_EQ(tickCount(2), 0);
  // Page 2 keeps the bold font of its headings: no font call after them.
  const auto fonts = recordedpdf::only(calls(), "PdfCreateFont");
  // Both the first and third texts of the last PdfCreateFont call must begin with "Times-Bold".
  EXPECT_TRUE(fonts.back().text(0).starts_with("Times-Bold"));
  EXPECT_TRUE(fonts.back().text(2).starts_with("Times-Bold"));
}

TEST_F(Form1NBPart1Test, SecondPageFieldsFromTheNextRecordWhateverItsType) {
  // The type byte 'Z' at 16 does not stop page 2 from reading this record. Fields are placed by
  // offset, so their order in the list does not matter as long as none overlap.
  std::string rec2 = makeRecord({{16, "Z"},
                                 {17, "01001"},
                                 {21, "1"},
                                 {22, "LEGNO"},
                                 {71, "1"},
                                 {75, "00"},
                                 {73, "0"},
                                 {77, "NON STAMPATO"},
                                 {114, "1"},
                                 {122, "1"},
                                 {123, "MATTONI"},
                                 {159, "0 0"},
                                 {143, "1"},
                                 {144, "FERRO"},
                                 {256, "1"},
                                 {257, "PAESAGGISTICO"},
                                 {239, "1"}});
  print(makeRecord({{16, "B"}}), rec2);
  EXPECT_EQ(status(), "0000");
  const std::vector<std::pair<int, int>> ticks = {{900, 2350},  {900, 2200},  {900, 1000}, {1760, 2020},
                                                  {1890, 2020}, {1890, 1790}, {1890, 550}, {900, 480}};
  for (const auto& [x, y] : ticks) EXPECT_TRUE(ticked(x, y, 2)) << x << "," << y;
  // Exactly these eight ticks: any other tick on page 2 would raise the count.
  EXPECT_EQ(tickCount(2), static_cast<int>(ticks.size()));
  EXPECT_EQ(textsAt(480, 2200, 2), std::vector<std::string>{"LEGNO"});
  // A count of zeros prints " 0" here, which differs from the page 1 counts where zeros print
  // nothing.
  EXPECT_EQ(textsAt(480, 1000, 2), std::vector<std::string>{" 0"});
  EXPECT_TRUE(textsAt(250, 900, 2).empty());
  const auto finish = textsAt(1420, 2020, 2);
  EXPECT_EQ(std::count(finish.begin(), finish.end(), "MATTONI"), 2);
  EXPECT_EQ(textsAt(1240, 1790, 2), std::vector<std::string>{"FERRO"});
  // Offset 159 holds only "0 0", so the ornamental finish place stays empty. The next test adds
  // text to the same field and it prints.
  EXPECT_TRUE(textsAt(1310, 1640, 2).empty());
  EXPECT_EQ(textsAt(1080, 450, 2), std::vector<std::string>{"PAESAGGISTICO"});
  // A blank description field still produces one text: a single blank.
  EXPECT_EQ(textsAt(250, 480, 2), std::vector<std::string>{" "});  // a blank description
  for (const auto& t : texts()) {
    if (t.page == 2 && t.text == "LEGNO") {
      // Data texts on page 2 keep the bold font of the page's headings, as checked by the font
      // calls in the all-blank test.
      EXPECT_EQ(t.font, "Times-Bold");
    }
  }
}

TEST_F(Form1NBPart1Test, OrnamentalFinishPrintedUnlessOnlyZerosAndBlanks) {
  print(makeRecord({{16, "B"}}), makeRecord({{159, "0 0 STUCCHI"}}));
  // Once the field holds more than zeros and blanks, it prints whole, leading "0 0" included.
  EXPECT_EQ(textsAt(1310, 1640, 2), std::vector<std::string>{"0 0 STUCCHI"});
}

TEST_F(Form1NBPart1Test, FailedSecondPageOpeningEndsTheCall) {
  // Only the second PdfCreatePage call fails. Page 1 is opened and filled normally.
  failCalls("PdfCreatePage#2");
  print(makeRecord({{16, "B"}, {81, "012"}}), makeRecord({{17, "1"}}));
  EXPECT_EQ(status(), "0001");
  // The failed page opening does not report the message used for failed texts and lines.
  EXPECT_NE(message(), "ERRORE CREAZIONE RIGA");
  // The failed page opening is the last recorded call: nothing is drawn after it.
  EXPECT_EQ(calls().back().name, "PdfCreatePage");
  // Page 1's data was printed before the failure, for example the dwellings tick from offset 81 =
  // "012".
  EXPECT_TRUE(ticked(180, 1650, 1));
}

}  // namespace
}  // namespace formstest
