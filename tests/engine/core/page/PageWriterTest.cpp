// The page writer through the recording stand-in: the first failure is the
// job's, and nothing is drawn after it.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/core/page/PageWriter.h"
#include "engine/support/RecordingSession.h"

namespace {

using engine::PageWriter;

// Each blank before the first other character is dropped from the text and moves x by perBlank,
// while later blanks stay. For "  12" at step 13 that gives 100 + 2*13 = 126. An all-blank "    "
// leaves empty text at 100 + 4*13 = 152, and " 1 2" loses only its first blank, giving 113.
TEST(BlankShift, LeadingBlanksMoveXByTheStepGiven) {
  struct Case {
    const char* field;
    int perBlank;
    const char* text;
    int x;
  } cases[] = {
      {"  12", 13, "12", 126}, {"12  ", 13, "12  ", 100}, {"    ", 13, "", 152},
      {"  1", 16, "1", 132},   {"", 13, "", 100},         {" 1 2", 13, "1 2", 113},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const auto shifted = engine::shiftLeadingBlanks(c.field, 100, c.perBlank);
    EXPECT_EQ(shifted.text, c.text);
    EXPECT_EQ(shifted.x, c.x);
  }
}

class PageWriterTest : public enginetest::RecordingJobTest {
 protected:
  // Counts the recorded drawing calls (text inserts, lines and font creations), so a test can take
  // the count before and after a step and show that the step sent nothing.
  int drawn() const {
    int n = 0;
    for (const auto& c : calls())
      if (c.name == "PdfInsertTxt" || c.name == "PdfLine" || c.name == "PdfCreateFont") ++n;
    return n;
  }
};

TEST_F(PageWriterTest, FirstFailureIsTheJobsAndLaterCallsDrawNothing) {
  // Only the second text insert fails, so the first call succeeds and the second becomes the job's
  // first failure.
  failCalls("PdfInsertTxt#2");
  PageWriter w(job_);
  EXPECT_TRUE(w.text("PRIMA   ", 100, 200));
  EXPECT_FALSE(w.text("SECONDA", 100, 150));
  EXPECT_TRUE(w.failed());
  // The job's status and message come from the writer's default text-failure wording.
  EXPECT_EQ(status(), "0001");
  EXPECT_EQ(message(), "ERRORE CREAZIONE RIGA");
  // Taken after the failure, so the checks below see only what the later calls send.
  const int before = drawn();

  EXPECT_FALSE(w.font("Times-Bold", 9.0f));
  EXPECT_FALSE(w.number("  12", 100, 100));
  EXPECT_FALSE(w.exact("X", 100, 100));
  EXPECT_FALSE(w.box(engine::BoxSpec{1, 100, 200, 300, 100}));
  EXPECT_FALSE(w.line(1, 100, 100, 200, 100));
  // The untested forms give back no result, but once the writer has failed they must still draw
  // nothing.
  w.lineUntested(1, 100, 100, 200, 100);
  w.boxUntested(engine::BoxSpec{1, 100, 200, 300, 100});
  EXPECT_FALSE(w.openPage(heading_, '0'));
  // A later failure message does not replace the first one, as the last check shows.
  w.fail("UN ALTRO MESSAGGIO");
  EXPECT_EQ(drawn(), before);
  EXPECT_EQ(pages(), 0);
  EXPECT_EQ(message(), "ERRORE CREAZIONE RIGA");
}

TEST_F(PageWriterTest, TextsAndNumbersGoOutCutAndShifted) {
  PageWriter w(job_);
  // Trailing blanks are cut and leading ones kept, so "  ABC   " goes out as "  ABC". An all-blank
  // text still goes out as one blank.
  EXPECT_TRUE(w.text("  ABC   ", 100, 200));
  EXPECT_TRUE(w.text("     ", 100, 150));
  // Numbers drop their leading blanks and shift right: "   42" at 300 lands at 300 + 3*13 = 339,
  // and "  7" with step 16 lands at 300 + 2*16 = 332.
  EXPECT_TRUE(w.number("   42", 300, 200));
  EXPECT_TRUE(w.number("  7", 300, 150, 16));
  // The last argument caps the length, so 160 characters go out as 150.
  EXPECT_TRUE(w.text(std::string(160, 'A'), 100, 100, 150));
  EXPECT_TRUE(drawnAt("  ABC", 100, 200, 0));
  EXPECT_TRUE(drawnAt(" ", 100, 150, 0));
  EXPECT_TRUE(drawnAt("42", 339, 200, 0));
  EXPECT_TRUE(drawnAt("7", 332, 150, 0));
  EXPECT_TRUE(drawnAt(std::string(150, 'A'), 100, 100, 0));
  EXPECT_EQ(status(), "0000");
}

// Static rows: only the last row's result counts.
TEST_F(PageWriterTest, TableTestsOnlyItsLastRow) {
  struct Row {
    const char* text;
    int x;
    int y;
  };
  const std::array<Row, 2> rows{{{"UNO", 100, 200}, {"DUE", 100, 150}}};
  // The first row's insert fails, yet table() reports success and the status stays "0000", because
  // only the last row's result is kept.
  failCalls("PdfInsertTxt#1");
  PageWriter first(job_);
  EXPECT_TRUE(first.table(rows, 0));
  EXPECT_EQ(status(), "0000");

  failCalls("PdfInsertTxt#2");
  PageWriter last(job_);
  EXPECT_FALSE(last.table(rows, -50));
  EXPECT_EQ(message(), "ERRORE CREAZIONE RIGA");
}

TEST_F(PageWriterTest, FontFailureInTheWritersOwnWords) {
  failCalls("PdfCreateFont#1");
  // The writer's own message set replaces the default one, so a font failure reports this writer's
  // font message.
  PageWriter list(job_, {engine::msg::kListTextFailed, engine::msg::kListFontFailed});
  EXPECT_FALSE(list.font("Times-Bold", 8.0f, "Times-Bold"));
  EXPECT_EQ(message(), "Errore nella CREATEFONT");
}

// A page opening that fails is the writer's failure too, with the opening's
// message; with onlyNewFailure a status that was not "0000" before is not.
TEST_F(PageWriterTest, FailedPageOpeningIsAdopted) {
  failCalls("PdfCreatePage#1");
  PageWriter w(job_);
  EXPECT_FALSE(w.openPage(heading_, '0'));
  EXPECT_TRUE(w.failed());
  EXPECT_EQ(message(), "ERRORE CREAZIONE NUOVA PAGINA");

  failCalls("");
  // A blank status is not "0000", so it counts as an earlier failure even though no call fails.
  engine::moveField(job_.status, "    ");
  PageWriter lenient(job_);
  EXPECT_TRUE(lenient.openPage(heading_, '0', true));
  PageWriter strict(job_);
  EXPECT_FALSE(strict.openPage(heading_, '0'));
}

}  // namespace
