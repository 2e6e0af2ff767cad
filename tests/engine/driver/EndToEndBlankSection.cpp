// Blank forms by section digit through the installed engine library, loaded by
// its path and called with its fourteen fields; the PDF read back with pdftotext.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/support/InstalledEngine.h"
#include "engine/support/PdfText.h"

namespace fs = std::filesystem;
using pdftext::pageTexts;

namespace {

class BlankSectionEndToEnd : public enginetest::EngineTest {
 protected:
  BlankSectionEndToEnd() : EngineTest({"Kalvero.tif"}) {}

  // Runs one engine call with only the mode set, keeps its message and status for the assertions,
  // and returns the call's own result code.
  int print(const char* modeText) {
    enginetest::EngineCall c;
    c.mode = modeText;
    const int rc = call(c);
    message_ = c.message;
    status_ = c.status;
    return rc;
  }

  std::string message_;
  std::string status_;
};

TEST_F(BlankSectionEndToEnd, EveryBlankFormIsWrittenWithItsPages) {
  struct Case {
    const char* mode;
    std::size_t pages;
    const char* title;
  };
  const Case cases[] = {
      {"SA2", 2, "mod. 1NB - parte I"},
      {"SA3", 2, "mod. 1NB - parte II"},
      {"SA4", 2, "mod. 2NB - parte I"},
      {"SA5", 1, "mod. 2NB - parte II"},
      {"SA8", 1, "ACQUISIZIONE DATI METRICI - CALCOLO DELLE SUPERFICI CATASTALI"},
  };
  for (const auto& c : cases) {
    // Removing the PDF first means a file left by an earlier case cannot pass this case's page
    // count.
    fs::remove(dir_ / "OUT" / "Orvel.PDF");
    ASSERT_EQ(print(c.mode), 0) << c.mode << ": " << message_;
    EXPECT_EQ(status_, "0000");
    const auto pages = pageTexts(dir_ / "OUT" / "Orvel.PDF");
    ASSERT_EQ(pages.size(), c.pages) << c.mode;
    // Only the first page is searched for the form's title.
    EXPECT_NE(pages[0].find(c.title), std::string::npos) << c.mode << ":\n" << pages[0];
    // No page of any of these blank forms may carry the text "pag.".
    for (const auto& p : pages) EXPECT_EQ(p.find("pag."), std::string::npos) << c.mode;
  }
}

TEST_F(BlankSectionEndToEnd, TheInteractiveModeIsRefused) {
  EXPECT_NE(print("SM2"), 0);
  EXPECT_EQ(status_, "0001");
  const std::string expected = "Modalita' di stampa interattiva non disponibile: SM2";
  // The message field is padded with blanks to 170 characters: the 52-character text plus 118
  // spaces.
  EXPECT_EQ(message_, expected + std::string(170 - expected.size(), ' '));
  // A refused mode must leave no PDF behind.
  EXPECT_FALSE(fs::exists(dir_ / "OUT" / "Orvel.PDF"));
}

}  // namespace
