// Document creation, page heading and boxes through the recording stand-in of
// the PDF library: exact calls and positions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/page/BoxDrawing.h"
#include "engine/core/page/DocumentCreation.h"
#include "engine/core/page/PageOpening.h"
#include "engine/core/page/PdfSession.h"
#include "engine/support/RecordedPdf.h"
#include "engine/support/RecordingSession.h"
#include "engine/support/TestFolder.h"

namespace fs = std::filesystem;
using recordedpdf::PdfCall;
using recordedpdf::PlacedText;

namespace {

// Fixture on the recording job test: each PDF call goes to a record file that calls() and texts()
// read back.
class PageServices : public enginetest::RecordingJobTest {
 protected:
  PageServices() : RecordingJobTest(nullptr, "pageservices_") {}
  void SetUp() override {
    RecordingJobTest::SetUp();
    // If the base SetUp failed fatally, the session and job are not ready to configure.
    if (HasFatalFailure()) return;
    // A fixed clock makes the footer's date and time texts exact; tm_mon counts from 0 and tm_year
    // from 1900, so tm_mon 2 prints as 03 and tm_year 124 as 24.
    engine::PdfSession::instance().setClock([] {
      std::tm t{};
      t.tm_mday = 5;
      t.tm_mon = 2;
      t.tm_year = 124;
      t.tm_hour = 7;
      t.tm_min = 8;
      t.tm_sec = 9;
      return t;
    });
    engine::moveField(heading_.province, "ROMA");
    engine::moveField(heading_.checkCode, "12H4M6W8Z");
    engine::moveField(heading_.fiscalCode, "RSSMRA70A01H501U");
    engine::moveField(heading_.mode, "SP");
    // A total of 3 is printed right-justified in nine places, as "        3".
    heading_.setPageTotal(3);
    heading_.titleDigit[0] = '1';
  }
  void TearDown() override {
    // The session is a single instance shared by all tests, so the default clock must come back
    // before the next test.
    engine::PdfSession::instance().setClock({});
    RecordingJobTest::TearDown();
  }

  // The job's whole message field, trailing blanks and all.
  std::string message() const { return std::string(job_.messageView()); }
};

// Keeps only the call names, for tests that check their order.
std::vector<std::string> names(const std::vector<PdfCall>& calls) {
  std::vector<std::string> out;
  for (const auto& c : calls) out.push_back(c.name);
  return out;
}

TEST_F(PageServices, DocumentIsCreatedWithItsLimits) {
  EXPECT_EQ(engine::createJobDocument(job_), 0);
  EXPECT_TRUE(job_.ok());
  const auto c = calls();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].name, "PdfSetDocumentLimits");
  // Limits must be set before the document is created, with these five values in this order.
  EXPECT_EQ(c[0].args, (std::vector<std::string>{"2000", "100", "100", "100", "10000"}));
  EXPECT_EQ(c[1].name, "PdfCreateDoc");
}

TEST_F(PageServices, DocumentCreationFailuresAreReported) {
  struct Case {
    const char* fail;
    const char* message;
  };
  const Case cases[] = {
      {"PdfSetDocumentLimits", "ERRORE NEI LIMITI DEL DOCUMENTO"},
      {"PdfCreateDoc", "ERRORE NELLA INIZIALIZZAZIONE\\CREAZIONE"},
  };
  // PDFUTIL_FAIL names the call that the recording library makes fail; setOk clears the status the
  // previous case left.
  for (const auto& c : cases) {
    ::setenv("PDFUTIL_FAIL", c.fail, 1);
    job_.setOk();
    engine::createJobDocument(job_);
    EXPECT_EQ(std::string(job_.statusView()), "0001") << c.fail;
    // Only a loaded library can report a failed call; the message is expected to be blank-padded
    // to its 170 places.
    EXPECT_EQ(message(), engine::PdfSession::instance().api().loaded()
                             ? std::string(c.message) + std::string(170 - std::strlen(c.message), ' ')
                             : "")
        << c.fail;
  }
  // A missing library: no call at all.
  fs::remove(record_);
  engine::PdfSession::instance().api().unload();
  // No library exists at this path in the test folder, so the next creation fails while loading.
  engine::PdfSession::instance().setLibraryPath((dir_ / "PDFUTIL.so").string());
  job_.setOk();
  engine::createJobDocument(job_);
  EXPECT_EQ(std::string(job_.statusView()), "0001");
  EXPECT_EQ(message().substr(0, 28), "ERRORE CARICAMENTO LIBRERIA ");
  EXPECT_FALSE(fs::exists(record_));
}

TEST_F(PageServices, FirstPageCarriesLogoHeadingFooterAndBox) {
  // The logo is written in upper case, yet the import below receives this very path.
  std::ofstream(dir_ / "work" / "KALVERO.TIF") << "x";  // found whatever the case
  engine::moveField(heading_.section, "OSTIA");
  // '1' opens the first page: it creates page 1, imports the logo, writes the heading and marks
  // the page open.
  engine::openFormPage(job_, heading_, '1');
  ASSERT_TRUE(job_.ok()) << message();
  EXPECT_EQ(heading_.pageNumber(), 1);
  EXPECT_EQ(heading_.pageOpen[0], '1');

  const auto c = calls();
  ASSERT_GE(c.size(), 3u);
  EXPECT_EQ(c[0].name, "PdfCreatePage");
  // Page 1, 2100 wide and 2950 high.
  EXPECT_EQ(c[0].args, (std::vector<std::string>{"1", "2100", "2950"}));
  EXPECT_EQ(c[1].name, "PdfImportTIFF");
  // The logo goes at x 100, y 2700 with scale 0.15.
  EXPECT_EQ(c[1].args, (std::vector<std::string>{(dir_ / "work" / "KALVERO.TIF").string(), "100", "2700", "0",
                                                 "0", "0", "0.15", "0"}));
  EXPECT_EQ(c[2].name, "PdfCreateObjTxt");

  const std::string R = "Times-Roman", B = "Times-Bold";
  // Labels come before values; page number and total are right-justified in nine places, and the
  // footer holds check code, date, time and fiscal code at y 80.
  const std::vector<PlacedText> expected = {
      {"Ufficio Provinciale di", 1300, 2800, 1, R, 9},
      {":", 1580, 2800, 1, R, 9},
      {"Comune di", 1440, 2760, 1, R, 9},
      {":", 1580, 2760, 1, R, 9},
      {"pag.", 1700, 40, 1, R, 9},
      {"ROMA", 1600, 2800, 1, B, 9},
      {"ROMA", 1600, 2760, 1, B, 9},
      {"Sezione:", 1440, 2720, 1, R, 9},
      {"OSTIA", 1600, 2720, 1, B, 9},
      {"MODELLO UNICO INFORMATICO DI AGGIORNAMENTO DEGLI ATTI CATASTALI", 400, 2660, 1, R, 9},
      {"ACCERTAMENTO DELLA PROPRIETA' IMMOBILIARE URBANA", 450, 2620, 1, B, 10},
      {"mod. D1", 1700, 2630, 1, R, 9},
      {"12H4M6W8Z", 120, 80, 1, R, 9},
      {"05/03/24:", 1800, 80, 1, R, 9},
      {"07.08.09", 1920, 80, 1, R, 9},
      {"RSSMRA70A01H501U", 1480, 80, 1, R, 9},
      {"        1", 1725, 40, 1, R, 9},
      {"di", 1850, 40, 1, R, 9},
      {"        3", 1875, 40, 1, R, 9},
  };
  EXPECT_EQ(texts(), expected);

  const auto lines = recordedpdf::only(c, "PdfLine");
  // The box runs from x 1690 to 1850 and y 2610 to 2670: left edge down, bottom, right edge up,
  // then top.
  const std::vector<std::vector<std::string>> box = {{"1", "1690", "2670", "1690", "2610"},
                                                     {"1", "1690", "2610", "1850", "2610"},
                                                     {"1", "1850", "2610", "1850", "2670"},
                                                     {"1", "1850", "2670", "1690", "2670"}};
  ASSERT_EQ(lines.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[i].args, box[i]);
}

TEST_F(PageServices, NextPageClosesTheOpenOneAndHasNoLogo) {
  // Deleting the record after the first opening leaves only the calls of the second.
  engine::openFormPage(job_, heading_, '0');
  fs::remove(record_);
  // Opening a page adds one to the number, so setting 11 gives page 12, printed as "       12".
  heading_.setPageNumber(11);
  engine::openFormPage(job_, heading_, '0');
  ASSERT_TRUE(job_.ok()) << message();
  const auto n = names(calls());
  ASSERT_GE(n.size(), 4u);
  // The open page's text is added and the page closed before the new page is created.
  EXPECT_EQ(std::vector<std::string>(n.begin(), n.begin() + 4),
            (std::vector<std::string>{"PdfAddObjTxt", "PdfClosePage", "PdfCreatePage", "PdfCreateObjTxt"}));
  EXPECT_EQ(calls()[2].integer(0), 12);
  bool numberFound = false;
  for (const auto& t : texts()) {
    EXPECT_NE(t.text, "MODELLO UNICO INFORMATICO DI AGGIORNAMENTO DEGLI ATTI CATASTALI");
    if (t.x == 1725) numberFound = t.text == "       12";
  }
  EXPECT_TRUE(numberFound);
}

// Which optional items a page shows for its title digit, mode and heading.
TEST_F(PageServices, HeadingItemsFollowTitleDigitAndMode) {
  // boxX2 is the box's right edge, read from the fourth argument of its second line (the bottom
  // edge); footerFont is that of the "di" placed at x 1850, y 40.
  struct Case {
    char digit;
    const char* mode;
    bool checkCode;
    std::vector<std::string> present;
    std::vector<std::string> absent;
    int boxX2;  // 0: no box
    const char* footerFont;
  };
  // Digit 0 has no box, digits 6 and 7 widen it to 2000, and digit 9 keeps 1850; a blank mode
  // hides the fiscal code, a missing check code also hides the time, and SA drops "pag." and "di".
  const Case cases[] = {
      {'0',
       "SP",
       true,
       {"ACCERTAMENTO DELLA PROPRIETA' IMMOBILIARE URBANA", "pag."},
       {"mod. D1"},
       0,
       "Times-Bold"},
      {'2',
       "SP",
       true,
       {"DICHIARAZIONE DI FABBRICATO URBANO A DESTINAZIONE ORDINARIA", "mod. 1NB - parte I"},
       {},
       2000,
       "Times-Roman"},
      {'6', "SP", true, {"ELENCO DEI SUBALTERNI ASSEGNATI", "  Elenco Subalterni"}, {}, 2000, "Times-Roman"},
      {'7',
       "SP",
       true,
       {"ACCERTAMENTO DELLA PROPRIETA' IMMOBILIARE URBANA"},
       {"mod. D1"},
       2000,
       "Times-Roman"},
      {'8',
       "SP",
       true,
       {"ACQUISIZIONE DATI METRICI - CALCOLO DELLE SUPERFICI CATASTALI"},
       {"ACCERTAMENTO DELLA PROPRIETA' IMMOBILIARE URBANA"},
       0,
       "Times-Roman"},
      {'9',
       "SP",
       true,
       {"DOCUMENTO DI PREALLINEAMENTO", "mod. D1"},
       {"ACCERTAMENTO DELLA PROPRIETA' IMMOBILIARE URBANA"},
       1850,
       "Times-Roman"},
      {'1', "  ", true, {"pag.", "12H4M6W8Z"}, {"RSSMRA70A01H501U"}, 1850, "Times-Roman"},
      {'1', "SP", false, {"pag.", "RSSMRA70A01H501U"}, {"12H4M6W8Z", "07.08.09"}, 1850, "Times-Roman"},
      {'1', "SA", true, {"Ufficio Provinciale di", "12H4M6W8Z"}, {"pag.", "di"}, 1850, "Times-Roman"},
  };
  for (const auto& c : cases) {
    fs::remove(record_);
    // Resetting the heading keeps one case's check code and fields from showing in the next.
    heading_.reset();
    engine::moveField(heading_.municipality, "ROMA");
    engine::moveField(heading_.mode, c.mode);
    engine::moveField(heading_.fiscalCode, "RSSMRA70A01H501U");
    if (c.checkCode) engine::moveField(heading_.checkCode, "12H4M6W8Z");
    heading_.titleDigit[0] = c.digit;
    engine::openFormPage(job_, heading_, '0');
    ASSERT_TRUE(job_.ok()) << c.digit;
    std::vector<std::string> shown;
    std::string footerFont;
    for (const auto& t : texts()) {
      shown.push_back(t.text);
      if (t.y == 40 && t.x == 1850) footerFont = t.font;
    }
    auto has = [&](const std::string& s) { return std::find(shown.begin(), shown.end(), s) != shown.end(); };
    for (const auto& s : c.present) EXPECT_TRUE(has(s)) << c.digit << c.mode << " lacks " << s;
    for (const auto& s : c.absent) EXPECT_FALSE(has(s)) << c.digit << c.mode << " shows " << s;
    // This long title appears only on a first opening ('1'), never on these '0' openings.
    EXPECT_FALSE(has("MODELLO UNICO INFORMATICO DI AGGIORNAMENTO DEGLI ATTI CATASTALI"));
    const auto lines = recordedpdf::only(calls(), "PdfLine");
    if (c.boxX2) {
      ASSERT_EQ(lines.size(), 4u) << c.digit;
      EXPECT_EQ(lines[1].integer(3), c.boxX2) << c.digit;
    } else {
      EXPECT_TRUE(lines.empty()) << c.digit;
    }
    // SA places no "di", so there is no footer font to compare.
    if (std::string(c.mode) != "SA") {
      EXPECT_EQ(footerFont, c.footerFont) << c.digit << c.mode;
    }
  }
}

TEST_F(PageServices, MetricTitleAloneInSingleSectionMode) {
  // In SA mode digit 8 shows only the metric title, lower at y 2580, with no box.
  engine::moveField(heading_.mode, "SA");
  heading_.titleDigit[0] = '8';
  engine::openFormPage(job_, heading_, '1');
  const std::vector<PlacedText> expected = {
      {"ACQUISIZIONE DATI METRICI - CALCOLO DELLE SUPERFICI CATASTALI", 450, 2580, 1, "Times-Roman", 9}};
  EXPECT_EQ(texts(), expected);
  EXPECT_TRUE(recordedpdf::only(calls(), "PdfLine").empty());
}

TEST_F(PageServices, PageFailuresStopWithTheirMessage) {
  struct Case {
    const char* fail;
    bool secondPage;
    std::string message;
  };
  // No logo file exists in this fixture's folder, so the failed import names the mixed-case path.
  const std::string logo = (dir_ / "work").string() + "/Kalvero.tif";
  const Case cases[] = {
      {"PdfAddObjTxt", true, "ERRORE NELLA PDFADDOBJTXT"},
      {"PdfClosePage", true, "ERRORE NELLA PDFCLOSEPAGE"},
      {"PdfCreatePage", false, "ERRORE CREAZIONE NUOVA PAGINA"},
      {"PdfImportTIFF", false, "ERRORE NELLA PDFIMPORTIMAGE" + std::string(23, ' ') + logo},
      {"PdfCreateObjTxt", false, "ERRORE CREAZ.\\INIZ. OGGETTO TESTO"},
      {"PdfCreateFont", false, "ERRORE IMPOSTAZIONE FONT"},
      {"PdfInsertTxt", false, "ERRORE CREAZIONE RIGA"},
      {"PdfLine", false, "ERRORE CREAZIONE RIGA"},
  };
  for (const auto& c : cases) {
    heading_.reset();
    heading_.titleDigit[0] = '1';
    // Cases that fail adding or closing need a page already open, so one is opened before the
    // failure is set.
    if (c.secondPage) engine::openFormPage(job_, heading_, '0');
    ::setenv("PDFUTIL_FAIL", c.fail, 1);
    job_.setOk();
    engine::openFormPage(job_, heading_, '0');
    ::unsetenv("PDFUTIL_FAIL");
    EXPECT_EQ(std::string(job_.statusView()), "0001") << c.fail;
    // The message is a field of 170 characters: under a long temporary folder the logo's path is cut.
    std::string expected = c.message.substr(0, 170);
    expected.resize(170, ' ');
    EXPECT_EQ(message(), expected) << c.fail;
    // Each case resets the heading, so the page number must stay at 1 after any failure.
    EXPECT_EQ(heading_.pageNumber(), 1) << c.fail;  // a failed close adds no page
  }
}

TEST_F(PageServices, BoxIsFourLinesAndFailsWhenAnyLineFails) {
  // The first value is passed as each line's first argument; the corners (100,200) and (300,400)
  // are joined as left, top, right, then bottom.
  const engine::BoxSpec box{0, 100, 200, 300, 400};
  EXPECT_EQ(engine::drawBox(box), 1);
  EXPECT_EQ(engine::drawBox(box), 1);
  const auto lines = recordedpdf::only(calls(), "PdfLine");
  ASSERT_EQ(lines.size(), 8u);
  const std::vector<std::vector<std::string>> expected = {{"0", "100", "200", "100", "400"},
                                                          {"0", "100", "400", "300", "400"},
                                                          {"0", "300", "400", "300", "200"},
                                                          {"0", "300", "200", "100", "200"}};
  // Both boxes draw the same four lines, so line i matches corner line i mod 4.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(lines[i].args, expected[i % 4]);
  engine::PdfSession::instance().api().unload();
  ASSERT_TRUE(engine::PdfSession::instance().loadLibrary());
  ::setenv("PDFUTIL_FAIL", "PdfLine#2", 1);
  // "PdfLine#2" fails the second line call, and one failed line makes drawBox return other than 1.
  EXPECT_NE(engine::drawBox(box), 1);
}

}  // namespace
