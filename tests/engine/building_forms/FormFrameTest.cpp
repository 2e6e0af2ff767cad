// The page frame of the building forms: layout tables over two pages, texts,
// numbers, check boxes, pairs, wraps and the failure report.

#include "engine/building_forms/FormFrame.h"

#include "engine/building_forms/FrameFixture.h"

namespace formstest {
namespace {

using engine::forms::FormFrame;
using engine::forms::FormLayout;
using engine::forms::FormTextItem;
using engine::forms::PageBoxItem;
using engine::forms::PageCheckBoxItem;

// Two texts stand on page '1' and one on page '2'. The blanks inside each text must reach the PDF
// unchanged.
constexpr FormTextItem kRegular[] = {
    {{" uno", 100, 2500}, '1'}, {{"due ", 200, 2400}, '1'}, {{" tre", 300, 2300}, '2'}};
constexpr FormTextItem kBold[] = {{{"A | Titolo", 105, 2500}, '1'}};  // none on page 2
// A box is drawn as four sides: (x1,y1)-(x1,y2), (x1,y2)-(x2,y2), (x2,y2)-(x2,y1), then
// (x2,y1)-(x1,y1). With x1 equal to x2, as on page 2, this gives one line drawn twice and two
// lines of zero length.
constexpr PageBoxItem kBoxes[] = {{{1, 100, 2540, 1040, 2490}, '1'}, {{1, 50, 60, 50, 90}, '2'}};
// The only check box stands on page 2. It is drawn after that page's box.
constexpr PageCheckBoxItem kChecks[] = {{1080, 2430, '2'}};
constexpr FormLayout kLayout{kRegular, kBold, kBoxes, kChecks};

class FormFrameTest : public FrameTest {};

TEST_F(FormFrameTest, TablesAreDrawnPageByPageResumingWhereThePreviousStopped) {
  FormFrame frame(job_, heading_, kLayout);
  ASSERT_TRUE(frame.openPage());
  // The count is taken after openPage, so any texts drawn by the heading are left out of the
  // growth checked at 262.
  const auto before = texts().size();
  ASSERT_TRUE(frame.printPageLayout('1'));
  ASSERT_TRUE(frame.openPage());
  ASSERT_TRUE(frame.printPageLayout('2'));
  EXPECT_EQ(status(), "0000");
  EXPECT_EQ(pages(), 2);

  std::vector<PlacedText> drawn;
  for (const auto& t : texts())
    if (t.text == " uno" || t.text == "due " || t.text == " tre" || t.text == "A | Titolo")
      drawn.push_back(t);
  // Page 1's regular texts are drawn first, then its bold texts, and page 2's texts only after the
  // second openPage. Regular texts use Times-Roman, bold texts Times-Bold, all at size 9.
  const std::vector<PlacedText> expected = {{" uno", 100, 2500, 1, "Times-Roman", 9},
                                            {"due ", 200, 2400, 1, "Times-Roman", 9},
                                            {"A | Titolo", 105, 2500, 1, "Times-Bold", 9},
                                            {" tre", 300, 2300, 2, "Times-Roman", 9}};
  EXPECT_EQ(drawn, expected);
  EXPECT_GT(texts().size(), before);

  // The bold font passes its own name as its type.
  bool boldType = false;
  for (const auto& c : recordedpdf::only(calls(), "PdfCreateFont"))
    if (c.text(0).starts_with("Times-Bold")) boldType = c.text(2).starts_with("Times-Bold");
  EXPECT_TRUE(boldType);

  // The box of page 1, the single line of page 2, then the check box at
  // (1080, 2430) with its shadow.
  const std::vector<Line> all = lines();
  // Ten lines are checked: page 2's four box sides, then the check box square at width 0 and its
  // two shadow lines at width 1. The square covers x 1080 to 1110 and y 2427 to 2457, which is y -
  // 3 to y + 27. The shadow is shifted by (+3, -3): (1083,2424)-(1113,2424), then up to 2454.
  const std::vector<Line> tail(all.end() - 10, all.end());
  const std::vector<Line> expectedLines = {{1, 50, 60, 50, 90},         {1, 50, 90, 50, 90},
                                           {1, 50, 90, 50, 60},         {1, 50, 60, 50, 60},
                                           {0, 1080, 2427, 1080, 2457}, {0, 1080, 2457, 1110, 2457},
                                           {0, 1110, 2457, 1110, 2427}, {0, 1110, 2427, 1080, 2427},
                                           {1, 1083, 2424, 1113, 2424}, {1, 1113, 2424, 1113, 2454}};
  EXPECT_EQ(tail, expectedLines);
}

TEST_F(FormFrameTest, TextsAndNumbersGoOutCutAfterTheirLastNonBlank) {
  struct Case {
    std::string field;
    int width;  // 0: putText
    std::string sent;
    int x;
  };
  // Trailing blanks are cut, but leading ones are kept, as in "  7". An all-blank field goes out
  // as a single " ". putNumber moves the text 13 for each leading blank: "   12" at width 5 goes
  // to 500 + 39, and five blanks put " " at 500 + 65. A 160-character text is cut to 150.
  const std::vector<Case> cases = {
      {"          ", 0, " ", 500},
      {"AB        ", 0, "AB", 500},
      {"  7  ", 0, "  7", 500},
      {"   12", 5, "12", 539},
      {"12345", 5, "12345", 500},
      {"     ", 5, " ", 565},
      {std::string(160, 'w'), 0, std::string(150, 'w'), 500},
  };
  FormFrame frame(job_, heading_, kLayout);
  ASSERT_TRUE(frame.openPage());
  int y = 100;
  for (const auto& c : cases) {
    if (c.width == 0)
      frame.putText(c.field, 500, y);
    else
      frame.putNumber(c.field, c.width, 500, y);
    const auto sent = texts().back();
    EXPECT_EQ(sent.text, c.sent) << c.field;
    EXPECT_EQ(sent.x, c.x) << c.field;
    EXPECT_EQ(sent.y, y);
    y += 10;
  }
  frame.tickCheckBox(1080, 2430);
  EXPECT_EQ(texts().back().text, "X");
  EXPECT_EQ(texts().back().x, 1082);
  EXPECT_EQ(texts().back().y, 2432);
  // Zeros become blanks in both parts: "00123" and "0004" give "     123/4". With true, the five
  // leading blanks are dropped and x moves on 5 × 13.
  frame.putPair("00123", "0004", 640, 2450);
  EXPECT_EQ(texts().back().text, "     123/4");
  frame.putPair("00123", "0004", 640, 2450, true);
  EXPECT_EQ(texts().back().text, "123/4");
  EXPECT_EQ(texts().back().x, 640 + 5 * 13);
  EXPECT_EQ(status(), "0000");
}

TEST_F(FormFrameTest, WrappedTextStopsAtItsLineLimit) {
  FormFrame frame(job_, heading_, kLayout);
  ASSERT_TRUE(frame.openPage());
  const auto before = texts().size();
  ASSERT_TRUE(frame.putWrapped(std::string(40, ' '), 10, 3, 100, 900, 40));
  EXPECT_EQ(texts().size(), before);  // a blank text puts nothing out
  // Lines step down 40 from y 900, and only three are allowed. "uno due tre" would run to 11
  // characters, so "tre" starts a new line, and "cinque sei sette" never goes out.
  ASSERT_TRUE(frame.putWrapped("uno due tre quattro cinque sei sette", 10, 3, 100, 900, 40));
  const auto all = texts();
  std::vector<PlacedText> got(all.begin() + static_cast<long>(before), all.end());
  for (auto& t : got) t.font.clear(), t.size = 0;  // the font is whatever the page left
  const std::vector<PlacedText> expected = {
      {"uno due", 100, 900, 1, "", 0}, {"tre", 100, 860, 1, "", 0}, {"quattro", 100, 820, 1, "", 0}};
  EXPECT_EQ(got, expected);
}

TEST_F(FormFrameTest, FailuresAreReportedAndStopTheDrawing) {
  struct Case {
    std::string failing;
    std::string message;
  };
  // Call 1 of PdfCreateFont is the heading's own; a failing shadow line is the
  // last PdfLine of the check box.
  const std::vector<Case> cases = {{"PdfCreateFont#100", "ERRORE IMPOSTAZIONE FONT"},
                                   {"PdfInsertTxt#200", "ERRORE CREAZIONE RIGA"},
                                   {"PdfLine#300", "ERRORE CREAZIONE RIGA"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    job_.setOk();
    fs::remove(record_);
    // Count the calls of a good run, then fail the last one of its kind.
    {
      // A good run over both pages is recorded first. It counts the calls of the failing kind, so
      // that the last of them, drawn within page 2's layout, is the one made to fail.
      FormFrame frame(job_, heading_, kLayout);
      frame.openPage();
      frame.printPageLayout('1');
      frame.openPage();
      frame.printPageLayout('2');
    }
    const std::string name = c.failing.substr(0, c.failing.find('#'));
    const int count = static_cast<int>(recordedpdf::only(calls(), name).size());
    failCalls(name + "#" + std::to_string(count));
    fs::remove(record_);
    job_.setOk();
    FormFrame frame(job_, heading_, kLayout);
    frame.openPage();
    frame.printPageLayout('1');
    frame.openPage();
    EXPECT_FALSE(frame.printPageLayout('2'));
    EXPECT_EQ(status(), "0001");
    EXPECT_EQ(message(), c.message);
    // The report fills the job's 170-character message area.
    EXPECT_EQ(job_.messageView().size(), 170u);
    EXPECT_EQ(calls().back().name, name);  // nothing drawn after the failure
    // After a failure the frame refuses further drawing and makes no call to the PDF library.
    EXPECT_FALSE(frame.putText("dopo", 10, 10));
    EXPECT_EQ(calls().back().name, name);
    ::unsetenv("PDFUTIL_FAIL");
    failCalls("");
  }
}

TEST_F(FormFrameTest, AFailedPageOpeningDrawsNothingAndKeepsItsReport) {
  failCalls("PdfCreatePage");
  FormFrame frame(job_, heading_, kLayout);
  EXPECT_FALSE(frame.openPage());
  const std::string report = message();
  const auto count = calls().size();
  // After a failed page opening, every later step returns false without a call. The first report
  // is kept and not overwritten.
  EXPECT_FALSE(frame.printPageLayout('1'));
  EXPECT_FALSE(frame.tickCheckBox(10, 10));
  EXPECT_EQ(calls().size(), count);
  EXPECT_EQ(status(), "0001");
  EXPECT_EQ(message(), report);
}

}  // namespace
}  // namespace formstest
