// Quadro U: heading, unit line, the two lists side by side over page breaks,
// the address row and further addresses.
#include "FormFixture.h"

namespace formtest {
namespace {

class Units : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    setKind('A');
  }
  static std::string num(int i) { return testsupport::threeDigits(i); }
  // Unused slots of the list records carry a denominator "0000", as filed.
  static RecordBuilder unit(int n, char type = '3') {
    RecordBuilder r = RecordBuilder().key(kCode, "001", 'U', num(n)).type(type);
    if (type == '4')
      for (int k = 0; k < 10; ++k) r.at(17 + 20 * k + 12, "0000");
    if (type == '5')
      for (int k = 0; k < 9; ++k) r.at(17 + 21 * k + 13, "0000");
    return r;
  }
  static RecordBuilder holder(int n) {
    return RecordBuilder()
        .key(kCode, "001", 'I', num(n))
        .type('2')
        .at(24, "ROSSI")
        .at(159, "M")
        .at(179, "000");
  }
  void writeModel(std::vector<std::string> body) {
    std::vector<std::string> recs{header()};
    recs.insert(recs.end(), body.begin(), body.end());
    recs.push_back(notes());
    recs.push_back(technician());
    writeDocument(recs);
  }
  // A unit with `count` further references whose sections are numbered 1 up.
  static std::vector<std::string> unitWithReferences(int n, int count) {
    std::vector<std::string> recs{unit(n).at(25, "S").at(28, "0001")};
    for (int first = 1; first <= count; first += 10) {
      RecordBuilder refs = unit(n, '4');
      for (int k = 0; k < 10 && first + k <= count; ++k)
        refs.at(17 + 20 * k, num(first + k)).at(17 + 20 * k + 3, "0012");
      recs.push_back(refs);
    }
    return recs;
  }
};

TEST_F(Units, HeadingUnitLineListsAndAddresses) {
  writeModel({
      unit(1)
          .at(17, "A      ")
          .at(24, "C")
          .at(25, "B  ")
          .at(28, "0012")
          .at(32, "001230045")
          .at(41, "0003")
          .at(45, "VIA ROMA")
          .at(95, "000012")
          .at(113, "T   ")
          .at(117, "1   ")
          .at(125, "A ")
          .at(127, "005")
          .at(130, "01")
          .at(132, "02")
          .at(134, "U")
          .at(138, "0012")
          .at(142, "001230007")
          .at(151, "0002")
          .at(155, "0001")
          .at(159, "001")
          .at(162, "A02")
          .at(165, "03")
          .at(167, "    5.5")
          .at(174, "00095")
          .at(179, "0000123456")
          .at(220, "0000001"),
      unit(1, '4')
          .at(17, "A  0012000560001    ")
          .at(37, "            0000    ")
          .at(57, "   P*01000123456    "),
      unit(1, '5').at(17, "C   00070001000020001"),
      unit(1, '6').at(17, "#1234567VIA MILANO").at(67, "000003"),
  });
  ASSERT_EQ(print(), "0000") << message();
  // Heading under the front block.
  const std::vector<Line> frame{{1, 100, 2150, 2000, 2150},
                                {0, 100, 2050, 2000, 2050},
                                {1, 100, 2150, 100, 2050},
                                {1, 2000, 2150, 2000, 2050}};
  const auto l = lines();
  EXPECT_NE(std::search(l.begin(), l.end(), frame.begin(), frame.end()), l.end());
  EXPECT_TRUE(drawnAt(" Quadro U | ", 105, 2110));
  EXPECT_TRUE(drawnAt("Dati di Classamento Proposti", 1220, 2060));
  EXPECT_TRUE(drawnAt("Rendita \x80", 1680, 2010));
  EXPECT_TRUE(drawnAt("Indirizzo", 160, 2020 - 50));
  EXPECT_TRUE(drawnAt("Edificio", 1900, 2020 - 50));

  struct Case {
    const char* text;
    int x, y;
  } cases[] = {
      // unit line, 100 below the heading's top texts
      {"  1", 105, 1910},
      {"BCNC", 160, 1910},
      {"C", 320, 1910},
      {"B", 390, 1910},
      {"123/45", 530 + 4 * 13, 1910},
      {"U", 800, 1910},
      {"123/7", 1000 + 5 * 13, 1910},
      {"2", 1140 + 3 * 13, 1910},
      {"001", 1230, 1910},
      {"A/", 1310, 1910},
      {"3", 1370 + 13, 1910},
      {"5.5", 1410 + 4 * 13, 1910},
      {"95", 1530 + 3 * 13, 1910},
      {"     1.234,56", 1630, 1910},
      {"SI", 1850, 1910},
      {"SI", 1930, 1910},
      // further references (left) and utilities (right), from 50 below the line
      {"A", 390, 1860},
      {"56/1", 530 + 6 * 13, 1860},
      {"P*01", 460, 1810},
      {"123456", 530 + 3 * 13, 1810},
      {"7", 930 + 3 * 13, 1860},
      {"10/2", 1000 + 6 * 13, 1860},
      {"1", 1140 + 3 * 13, 1860},
      // address row below the two rows, then the further address
      {"VIA ROMA     12", 160, 1770},
      {"T 1", 1340, 1770},
      {"A", 1530, 1770},
      {"  5", 1610, 1770},
      {" 1", 1760, 1770},
      {" 2", 1910, 1770},
      {"VIA MILANO       3", 160, 1710},
  };
  for (const auto& c : cases) EXPECT_TRUE(drawnAt(c.text, c.x, c.y)) << c.text;
  EXPECT_TRUE(drawnAt("12", 460 + 2 * 13, 1910));
  EXPECT_TRUE(drawnAt("12", 930 + 2 * 13, 1910));
  EXPECT_TRUE(drawnAt("12", 460 + 2 * 13, 1860));
  // The unit's closing line: the last unit before the notes, line value 1.
  EXPECT_NE(std::find(l.begin(), l.end(), Line{1, 100, 1700, 2000, 1700}), l.end());
}

TEST_F(Units, FortyReferencesFlowOntoASecondPageEachOnce) {
  writeModel(unitWithReferences(1, 40));
  ASSERT_EQ(print(), "0000") << message();
  EXPECT_EQ(pages(), 2);
  // Page 1: the unit line at 1910, rows from 1860 down; a pass that cannot
  // print all rows prints one row more than the 31 rows it is granted.
  // Page 2: the heading again 340 higher, rows from 2250 down.
  for (int k = 1; k <= 40; ++k) {
    SCOPED_TRACE(k);
    const auto row = find(num(k));
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].x, 390);
    if (k <= 32) {
      EXPECT_EQ(row[0].page, 1);
      EXPECT_EQ(row[0].y, 1860 - 50 * (k - 1));
    } else {
      EXPECT_EQ(row[0].page, 2);
      EXPECT_EQ(row[0].y, 2250 - 50 * (k - 33));
    }
  }
  EXPECT_TRUE(drawnAt(" Quadro U | ", 105, 2110 + 340, 2));
  EXPECT_TRUE(drawnAt(" N.", 105, 2010 + 340, 2));
  // The frame of a later page stands 50 higher than the texts would put it.
  const auto l = lines();
  EXPECT_NE(std::find(l.begin(), l.end(), Line{1, 100, 2200 + 340, 2000, 2200 + 340}), l.end());
  EXPECT_TRUE(drawnAt("segue n.  1", 105, 2250, 2));
  EXPECT_EQ(find("segue n.  1").size(), 1u);
}

TEST_F(Units, ListsOfAUnitThatFindsThePageFullStartOnTheNextPage) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
  };
  std::vector<std::string> eightHolders, fifteenUnits;
  for (int i = 1; i <= 8; ++i) eightHolders.push_back(holder(i));
  // Fifteen units of a line and an address row each, one with a further
  // address: the next unit line fills the page exactly to its limit.
  for (int i = 1; i <= 15; ++i) {
    fifteenUnits.push_back(unit(i).at(45, "VIA ROMA"));
    if (i == 1) fifteenUnits.push_back(unit(i, '6').at(17, "VIA BIS"));
  }
  const Case cases[] = {{"rows above the limit", eightHolders}, {"rows at the limit", fifteenUnits}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(record_);
    job_.setOk();
    std::vector<std::string> body = c.before;
    const int n = c.before.size() == 8 ? 1 : 16;
    for (const auto& r : unitWithReferences(n, 3)) body.push_back(r);
    writeModel(body);
    ASSERT_EQ(print(), "0000") << message();
    EXPECT_EQ(pages(), 2);
    for (int k = 1; k <= 3; ++k) {
      const auto row = find(num(k));
      ASSERT_EQ(row.size(), 1u) << k;
      EXPECT_EQ(row[0].page, 2);
      EXPECT_EQ(row[0].y, 2250 - 50 * (k - 1));
    }
    EXPECT_TRUE(drawnAt("segue n." + std::string(3 - std::to_string(n).size(), ' ') + std::to_string(n), 105,
                        2250, 2));
  }
}

TEST_F(Units, OneRowListsThatFindThePageFullPrintBeforeTheAddress) {
  // Eight holders leave the unit line at 45 rows: both one-row lists go to
  // the next page, under the heading, and the address row follows them.
  std::vector<std::string> body;
  for (int i = 1; i <= 8; ++i) body.push_back(holder(i));
  body.push_back(unit(1).at(45, "VIA ROMA"));
  body.push_back(unit(1, '4').at(17, "R  0007"));
  body.push_back(unit(1, '5').at(17, "U   0009"));
  writeModel(body);
  ASSERT_EQ(print(), "0000") << message();
  EXPECT_EQ(pages(), 2);
  // Page 2: heading (100), rows at 2010 - 100 + 340, address 50 lower.
  EXPECT_TRUE(drawnAt("R", 390, 2250, 2));
  EXPECT_TRUE(drawnAt("U", 800, 2250, 2));
  EXPECT_TRUE(drawnAt("segue n.  1", 105, 2250, 2));
  EXPECT_TRUE(drawnAt("VIA ROMA", 160, 2020 - 150 + 340, 2));
  EXPECT_EQ(find("VIA ROMA").size(), 1u);
}

TEST_F(Units, CommonUtilitiesBeyondNineAllPrint) {
  RecordBuilder first = unit(1, '5'), second = unit(1, '5');
  for (int k = 0; k < 9; ++k) first.at(17 + 21 * k, "C" + num(k + 1) + "0012000350001");
  for (int k = 0; k < 3; ++k) second.at(17 + 21 * k, "C" + num(k + 10) + "0012000350001");
  writeModel({unit(1).at(28, "0001"), first, second});
  ASSERT_EQ(print(), "0000") << message();
  for (int k = 1; k <= 12; ++k) {
    const auto row = find(num(k));
    ASSERT_EQ(row.size(), 1u) << k;
    EXPECT_EQ(row[0].x, 870);
    EXPECT_EQ(row[0].y, 1860 - 50 * (k - 1));
  }
}

}  // namespace
}  // namespace formtest
