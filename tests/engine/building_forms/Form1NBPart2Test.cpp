// The unit declaration form: its two pages' static content, the unit record's
// fields in the layout of its category group, finishes, use and observations.

#include "engine/building_forms/Form1NBPart2.h"

#include "engine/building_forms/FrameFixture.h"

namespace formstest {
namespace {

using testsupport::makeRecord;

// Fixture for printForm1NBPart2 with title digit '3'. Its block holds four 350-character slots,
// and slots that are not given stay blank.
class Form1NBPart2Test : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    heading_.titleDigit[0] = '3';
  }
  void print(const std::vector<std::string>& slots) {
    block_.assign(1400, ' ');
    // Each slot replaces 350 characters. A 350-character record from makeRecord therefore keeps
    // the block at 1400, and print({}) passes 1400 blanks.
    for (std::size_t i = 0; i < slots.size(); ++i) block_.replace(350 * i, 350, slots[i]);
    engine::printForm1NBPart2(job_, heading_, block_.data());
  }
  std::string block_;
};

TEST_F(Form1NBPart2Test, TablesHoldEachPageOfTheForm) {
  // There are 43 check boxes in all, 14 of them on page 1, so 29 are on page 2. These are the
  // figures passed to expectEveryCheckBoxTicked below.
  expectLayoutCounts(engine::forms::form1NBPart2Layout(), {.regular = 218,
                                                           .regularOnFirstPage = 162,
                                                           .bold = 7,
                                                           .boldOnFirstPage = 5,
                                                           .boxes = 16,
                                                           .boxesOnFirstPage = 10,
                                                           .checkBoxes = 43,
                                                           .checkBoxesOnFirstPage = 14});
}

// Each check box of the form is the place of a tick of some field value.
TEST_F(Form1NBPart2Test, EveryCheckBoxHasItsTick) {
  // Setting 'C' at 246 switches the unit to the group C layout. There, 228 = "1" and 228 = "0"
  // tick different boxes, (1780, 1470) and (1910, 1470) as in the group C cases. That is why two
  // otherwise equal blocks are needed.
  const std::vector<std::vector<std::string>> blocks = {
      {makeRecord({{105, "0"}, {249, "111111111"}, {261, "ALTRO"}, {295, std::string(21, '1')}}),
       makeRecord({{44, "11111111"}})},
      {makeRecord({{105, "1"}})},
      {makeRecord({{246, "C"}, {228, "1"}})},
      {makeRecord({{246, "C"}, {228, "0"}})},
  };
  const auto ticks = ticksOver(blocks, [this](const auto& block) { print(block); });
  expectEveryCheckBoxTicked(engine::forms::form1NBPart2Layout(), ticks, {14, 29});
}

TEST_F(Form1NBPart2Test, BlankFormShowsOnlyTheStaticContent) {
  engine::moveField(heading_.mode, "SA");
  // Slot 1 is the unit 'H', slot 2 its next record and slot 3 an 'L' observation. In "SA" mode
  // none of their values appear.
  print({makeRecord({{16, "H"}, {17, "A  0012"}, {249, "1111111"}}), makeRecord({{44, "1"}}),
         makeRecord({{16, "L"}, {17, "OSSERVAZIONE"}})});
  EXPECT_EQ(status(), "0000");
  EXPECT_EQ(pages(), 2);
  EXPECT_EQ(tickCount(1) + tickCount(2), 0);
  EXPECT_TRUE(textsAt(115, 2400, 1).empty());
  EXPECT_TRUE(textsAt(1080, 1950, 2).empty());
  // 963 = 930 + 33 and 1214 = 1220 − 6: this is the shadow of the box at (930, 1220), which the
  // finishes test ticks.
  EXPECT_EQ(lines().back(), (Line{1, 963, 1214, 963, 1244}));  // shadow of the last door box
}

TEST_F(Form1NBPart2Test, ObservationsBreakIntoLinesOfAtMost47) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;  // leading lines expected
    std::size_t count;
  };
  const std::string word60(60, 'W');
  std::string blank48 = std::string(47, 'a') + " " + "bbb";
  std::string words = "uno due tre";
  // "long word": 60 letters with no blank are cut at 47, and the remaining 13 are padded with 34
  // blanks. "blank at 48": the blank just past 47 is dropped. "last blank": 45 + " dd" would be
  // 48, so the break falls after the blank at 46, which the line keeps. "600 letters": 600 / 47
  // rounds up to 13 lines.
  const std::vector<Case> cases = {
      {"long word", word60, {std::string(47, 'W'), std::string(13, 'W') + std::string(34, ' ')}, 0},
      {"blank at 48", blank48, {std::string(47, 'a'), "bbb" + std::string(44, ' ')}, 0},
      {"last blank",
       std::string(45, 'c') + " dd" + " ee",
       {std::string(45, 'c') + " ", "dd ee" + std::string(42, ' ')},
       0},
      {"600 letters", std::string(600, 'z'), {}, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = engine::forms::observationLines(c.text);
    for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(got.at(i), c.lines[i]);
    // A count of 0 means only the leading lines are checked.
    if (c.count) {
      EXPECT_EQ(got.size(), c.count);
    }
    // Every line, including padded ones, must fit in 47.
    for (const auto& l : got) EXPECT_LE(l.size(), 47u);
  }
}

struct Expect {
  int x, y;
  std::string text;  // "X": a tick of the box at (x, y)
};

TEST_F(Form1NBPart2Test, FirstPageFieldsFollowTheirRules) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::size_t, std::string>> fields;
    std::vector<Expect> printed;
    std::vector<std::pair<int, int>> empty;
  };
  // Cadastral rows: section 3, sheet 4, parcel 5 + 4, sub-unit 4.
  const std::vector<Case> cases = {
      {"references",
       {{17, "A  0012000450003   7"}, {37, "00012A 000000003007 "}, {57, "   0000         0007"}},
       {{115, 2400, "A"},
        {400, 2400, "  12"},
        {580, 2400, "      45/3"},
        {830, 2400, "   7"},
        {400, 2350, "12A"},
        {830, 2350, "007"},
        {830, 2300, "   7"}},
       {{115, 2350}, {580, 2350}, {115, 2300}, {400, 2300}, {580, 2300}}},
      {"year 1900", {{97, "1900"}, {101, "0000"}}, {{330, 2050, "antec. 1942"}}, {{370, 2050}, {870, 2050}}},
      {"year 1975", {{97, "1975"}, {101, "1990"}}, {{370, 2050, "1975"}, {870, 2050, "1990"}}, {{330, 2050}}},
      {"group AB",
       {{105, "0"},
        {106, "00005"},
        {111, "00000"},
        {144, "00012"},
        {149, "00030"},
        {159, "PISCINA"},
        {189, "270"},
        {203, "000120"}},
       {{180, 1800, "X"},
        {550, 1600, "    5"},
        {870, 1000, "        42"},
        {350, 800, "PISCINA"},
        {900, 600, "270"},
        {870, 300, "   120"}},
       {{880, 1600}, {180, 1750}, {1835, 1780}}},
      {"group AB kind 2",
       {{105, "2"}, {144, "00000"}, {149, "     "}},
       {},
       {{180, 1800}, {180, 1750}, {870, 1000}}},
      {"group C",
       {{246, "C"},
        {105, "0000012000000"},
        {131, "   0003000020"},
        {157, "S1 0004000040"},
        {183, "00012"},
        {188, "00030"},
        {218, "0002"},
        {228, "1"},
        {230, "   "}},
       {{1200, 2220, "  0"},
        {1475, 2220, "  120"},
        {1475, 2090, "   30"},
        {1835, 2090, "   20"},
        {1200, 1960, "S1"},
        {1835, 1780, "        42"},
        {1835, 1600, "   2"},
        {1780, 1470, "X"}},
       {{1835, 2220}, {1200, 2090}, {550, 1600}, {1835, 1340}, {1910, 1470}}},
      {"group C blank sums", {{246, "C"}, {228, "0"}}, {{1835, 1780, "         0"}, {1910, 1470, "X"}}, {}},
      {"equipment",
       {{249, "111111111002"}, {261, "PANNELLI"}},
       {{1910, 920, "X"},
        {1910, 500, "X"},
        {1910, 360, "X"},
        {1430, 500, "  2"},
        {1910, 290, "X"},
        {1200, 290, "PANNELLI"}},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(record_);
    job_.setOk();
    std::string rec = makeRecord({{16, "H"}});
    // Values overwrite in place, so each slot stays 350 long.
    for (const auto& [offset, value] : c.fields) rec.replace(offset, value.size(), value);
    print({rec});
    ASSERT_EQ(status(), "0000");
    for (const auto& e : c.printed) {
      if (e.text == "X") {
        EXPECT_TRUE(ticked(e.x, e.y, 1)) << e.x << "," << e.y;
      } else {
        EXPECT_EQ(dataAt(e.x, e.y, 1), std::vector<std::string>{e.text}) << e.x << "," << e.y;
      }
    }
    for (const auto& [x, y] : c.empty) {
      EXPECT_FALSE(ticked(x, y, 1)) << x << "," << y;
      EXPECT_TRUE(dataAt(x, y, 1).empty()) << x << "," << y;
    }
  }
}

TEST_F(Form1NBPart2Test, AllBlankBlockShowsNoData) {
  // An empty slot list leaves all four slots blank.
  print({});
  EXPECT_EQ(status(), "0000");
  EXPECT_EQ(tickCount(1) + tickCount(2), 0);
  // Only blanks for the C/1 fields and the lift count: nothing visible.
  for (int page : {1, 2})
    for (const auto& t : dataTexts(page))
      EXPECT_EQ(t.text.find_first_not_of(' '), std::string::npos) << t.text;
  // The blank fields are still written, as blank texts, rather than skipped.
  EXPECT_FALSE(dataTexts(1).empty());
}

TEST_F(Form1NBPart2Test, SecondPageFinishesUseAndObservations) {
  // Flags are set at 295, 301 and 309, with "COTTO" at 316. Slot 2 has type 'Q', yet its finishes
  // and its 50-character field at 198 are printed.
  const std::string unit = makeRecord({{16, "H"}, {295, "1"}, {309, "1"}, {301, "2"}, {316, "COTTO"}});
  const std::string next =
      makeRecord({{16, "Q"}, {44, "1"}, {51, "1"}, {52, "VETRO"}, {198, std::string(50, 'U')}});
  const std::string notes4 = makeRecord({{16, "L"}, {17, "VALORE CONGRUO"}});
  print({unit, next, makeRecord({{16, "L"}}), notes4});
  EXPECT_EQ(status(), "0000");
  const std::vector<std::pair<int, int>> ticks = {{590, 2240}, {930, 2240}, {760, 1460}, {930, 1220}};
  for (const auto& [x, y] : ticks) EXPECT_TRUE(ticked(x, y, 2)) << x << "," << y;
  EXPECT_EQ(tickCount(2), 4);
  EXPECT_EQ(dataAt(210, 1720, 2), std::vector<std::string>{"COTTO"});
  EXPECT_EQ(dataAt(210, 1220, 2), std::vector<std::string>{"VETRO"});
  EXPECT_EQ(dataAt(1080, 2300, 2), std::vector<std::string>{std::string(50, 'U')});
  // Slot 3 blank: six blank lines, then the window at 289 holds 12 blanks
  // before slot 4's text.
  std::vector<std::string> observed;
  for (const auto& t : texts())
    if (t.page == 2 && t.x == 1080 && t.y <= 1950) observed.push_back(t.text + "@" + std::to_string(t.y));
  // The seventh ruled line sits at 1950 − 6 × 50 = 1650. The blank lines before it produce no text
  // at all.
  EXPECT_EQ(observed, std::vector<std::string>{std::string(12, ' ') + "VALORE CONGRUO@1650"});
}

TEST_F(Form1NBPart2Test, LongObservationsFillFourteenRuledLines) {
  std::string words;
  while (words.size() < 300) words += "parola ";
  print({makeRecord({{16, "H"}}), makeRecord({}), makeRecord({{16, "L"}, {17, words}}),
         makeRecord({{16, "L"}, {17, words}})});
  int count = 0;
  for (const auto& t : texts())
    if (t.page == 2 && t.x == 1080 && t.y <= 1950) {
      // Lines go down by 50 from 1950, so the 14th is at 1950 − 13 × 50 = 1300. Text beyond it is
      // not printed.
      EXPECT_EQ(t.y, 1950 - 50 * count);
      ++count;
    }
  EXPECT_EQ(count, 14);
}

TEST_F(Form1NBPart2Test, FailedDataTextEndsTheCallWithItsMessage) {
  const std::string unit = makeRecord({{16, "H"}, {17, "A"}, {249, "1"}});
  print({unit});
  const auto inserts = recordedpdf::only(calls(), "PdfInsertTxt");
  // section holds the 1-based number of the call that wrote the section "A" at x 115. It stays 0
  // if there is no such call.
  int section = 0;
  for (std::size_t i = 0; i < inserts.size(); ++i)
    if (inserts[i].text(0) == "A" && inserts[i].integer(1) == 115) section = static_cast<int>(i) + 1;
  ASSERT_GT(section, 0);
  fs::remove(record_);
  // The second run fails exactly that call, after clearing the first run's output and status.
  failCalls("PdfInsertTxt#" + std::to_string(section));
  job_.setOk();
  print({unit});
  EXPECT_EQ(status(), "0001");
  EXPECT_EQ(message(), "ERRORE CREAZIONE RIGA");
  EXPECT_EQ(pages(), 1);
  // No ticks means the flag at 249 was never reached after the failed text.
  EXPECT_EQ(tickCount(1), 0);  // nothing after the failed text
}

}  // namespace
}  // namespace formstest
