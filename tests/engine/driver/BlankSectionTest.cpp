// Mode "SA": one blank form by its section digit, printed by the engine's own
// printers through the recording stand-in of the PDF library; no document is
// read. The interactive mode "SM" is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/page/PdfSession.h"
#include "engine/driver/PrintDriver.h"
#include "engine/support/RecordedPdf.h"
#include "engine/support/RecordingSession.h"
#include "engine/support/TestFolder.h"

namespace fs = std::filesystem;

namespace {

// The page total each printer was given.
std::vector<int> totalsGiven;

// Records the page total the driver put in the heading and then hands the call to the built-in
// building-form printer in slot Form. The test can then compare that total with the pages the
// printer really created.
template <int Form>
int watchedForm(engine::PrintJobArea& job, engine::PageHeading& heading, const char* block) {
  totalsGiven.push_back(heading.pageTotal());
  return engine::builtInPrinters().buildingForm[Form](job, heading, block);
}
// Does the same as watchedForm for the metric pages: it records the heading's total first, then
// calls the built-in metric printer with the same arguments.
int watchedMetric(const char* mode, engine::PrintJobArea& job, engine::PageHeading& heading,
                  const char* table, const char* model) {
  totalsGiven.push_back(heading.pageTotal());
  return engine::builtInPrinters().metricPages(mode, job, heading, table, model);
}

class BlankSection : public ::testing::Test {
 protected:
  // Every run needs OUT/ to exist, even though it holds no document. Only the four building-form
  // slots and the metric slot are swapped for watched wrappers. Any other printer slot keeps the
  // value a default-built PagePrinters gives it.
  void SetUp() override {
    dir_ = testsupport::freshTestFolder("blank_");
    fs::create_directories(dir_ / "OUT");
    record_ = dir_ / "calls.txt";
    // Recording is pointed at calls.txt before any run, so each PDF call made during the job lands
    // in that file.
    enginetest::recordCalls(record_);
    printers_.buildingForm[0] = &watchedForm<0>;
    printers_.buildingForm[1] = &watchedForm<1>;
    printers_.buildingForm[2] = &watchedForm<2>;
    printers_.buildingForm[3] = &watchedForm<3>;
    printers_.metricPages = &watchedMetric;
  }
  void TearDown() override {
    // Recording is stopped before the folder that holds calls.txt is removed.
    enginetest::stopRecording();
    fs::remove_all(dir_);
  }

  // Runs the mode; no document file exists in OUT/.
  int run(const char* mode) {
    // The record file and the global totals are cleared before each run. The test cases run one
    // after another in a loop inside one fixture, so without this a case would also see the calls
    // and totals of the cases before it.
    fs::remove(record_);
    totalsGiven.clear();
    // These are fixed-width fields with no terminating NUL. Each one is filled with blanks, zeros
    // or its exact text before the call.
    char m[3], folder[256], prefix[3], kind[1], code[3], reserved[1], counts[5][2];
    // Only the three letters of the mode are copied. For example, "SA2" gives 'S', 'A', '2' and
    // leaves out the NUL.
    std::memcpy(m, mode, 3);
    std::memset(folder, ' ', sizeof folder);
    const std::string f = dir_.string() + "/";
    // The folder path, with a trailing slash, sits at the start of the 256-byte field. The rest of
    // the field stays blank.
    std::memcpy(folder, f.data(), f.size());
    std::memset(prefix, ' ', 3);
    kind[0] = ' ';
    std::memset(code, ' ', 3);
    reserved[0] = ' ';
    std::memset(message_, ' ', sizeof message_);
    // Status and screen error start at "0000". A refused or failed job must change the status to
    // "0001".
    std::memcpy(status_, "0000", 4);
    std::memcpy(screenError_, "0000", 4);
    std::memset(counts, '0', sizeof counts);
    // Stderr is captured so the refusal tests can look for the "Errore : " line the driver writes.
    testing::internal::CaptureStderr();
    const int r = engine::runPrintJob({m,
                                       folder,
                                       prefix,
                                       kind,
                                       code,
                                       reserved,
                                       message_,
                                       status_,
                                       screenError_,
                                       {counts[0], counts[1], counts[2], counts[3], counts[4]}},
                                      printers_);
    stderr_ = testing::internal::GetCapturedStderr();
    return r;
  }
  // Trailing blanks are removed from the 170-byte message field. An all-blank field gives npos + 1
  // == 0, so erase(0) returns an empty string.
  std::string message() const {
    std::string m(message_, 170);
    return m.erase(m.find_last_not_of(' ') + 1);
  }
  std::vector<recordedpdf::PdfCall> calls() const { return recordedpdf::readPdfCalls(record_); }

  fs::path dir_, record_;
  engine::PagePrinters printers_;
  char message_[170], status_[4], screenError_[4];
  std::string stderr_;
};

// For each digit, the number of created pages must equal the single total handed to the printer.
// For example, "SA5" gives one PdfCreatePage and totalsGiven == {1}.
TEST_F(BlankSection, EachDigitPrintsItsBlankFormWithThePagesItCounted) {
  struct Case {
    const char* mode;
    int pages;
    const char* title;  // the form's own line in the heading
    int x, y;
  };
  // Digits 2 to 5 are building forms, with the title at (1700, 2630). Digit 8 is the metric form,
  // with its title at (450, 2580).
  const Case cases[] = {
      {"SA2", 2, "mod. 1NB - parte I", 1700, 2630},
      {"SA3", 2, "mod. 1NB - parte II", 1700, 2630},
      {"SA4", 2, "mod. 2NB - parte I", 1700, 2630},
      {"SA5", 1, "mod. 2NB - parte II", 1700, 2630},
      {"SA8", 1, "ACQUISIZIONE DATI METRICI - CALCOLO DELLE SUPERFICI CATASTALI", 450, 2580},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(run(c.mode), 0) << c.mode << ": " << stderr_;
    EXPECT_EQ(std::string(status_, 4), "0000") << c.mode;
    const auto all = calls();
    EXPECT_EQ(static_cast<int>(recordedpdf::only(all, "PdfCreatePage").size()), c.pages) << c.mode;
    // A one-element vector also proves that exactly one watched printer was called for the digit.
    EXPECT_EQ(totalsGiven, std::vector<int>{c.pages}) << c.mode;
    const auto texts = recordedpdf::placedTexts(all);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const recordedpdf::PlacedText& t) {
      return t.text == c.title && t.x == c.x && t.y == c.y && t.page == 1;
    })) << c.mode;
    // A blank form has no page line.
    EXPECT_FALSE(std::any_of(texts.begin(), texts.end(), [](const recordedpdf::PlacedText& t) {
      // rfind with start 0 checks whether the text begins with "pag.".
      return t.text.rfind("pag.", 0) == 0 || t.text == "di";
    })) << c.mode;
    const auto closes = recordedpdf::only(all, "PdfCloseDoc");
    ASSERT_EQ(closes.size(), 1u) << c.mode;
    // The PDF is still written as OUT/Orvel.PDF, even though no document file was read.
    EXPECT_EQ(closes[0].text(0), (dir_ / "OUT" / "Orvel.PDF").string());
  }
}

// Section digits 1, 6 and 9 have no blank form, and any "SM" mode is interactive. All of these end
// with status "0001" and the same text in the message field and on stderr. No PdfCreateDoc is
// recorded for them.
TEST_F(BlankSection, WhatCannotBePrintedIsRefusedBeforeAnyDocument) {
  struct Case {
    const char* mode;
    const char* message;
  };
  const Case cases[] = {
      {"SA1", "Sezione 1: modulo in bianco non disponibile, stampa non effettuata"},
      {"SA6", "Sezione 6: modulo in bianco non disponibile, stampa non effettuata"},
      {"SA9", "Sezione 9: modulo in bianco non disponibile, stampa non effettuata"},
      {"SM1", "Modalita' di stampa interattiva non disponibile: SM1"},
      {"SM8", "Modalita' di stampa interattiva non disponibile: SM8"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(run(c.mode), 0) << c.mode;
    EXPECT_EQ(std::string(status_, 4), "0001") << c.mode;
    EXPECT_EQ(message(), c.message) << c.mode;
    EXPECT_NE(stderr_.find(std::string("Errore : ") + c.message), std::string::npos) << stderr_;
    EXPECT_TRUE(recordedpdf::only(calls(), "PdfCreateDoc").empty()) << c.mode;
  }
}

// PDFUTIL_FAIL tells the recording library to fail the named call. It is unset right after the run
// so the later tests in this process are not affected.
TEST_F(BlankSection, AFailedPrinterIsNoSuccess) {
  ::setenv("PDFUTIL_FAIL", "PdfCreatePage", 1);
  EXPECT_NE(run("SA2"), 0);
  ::unsetenv("PDFUTIL_FAIL");
  EXPECT_EQ(std::string(status_, 4), "0001");
  EXPECT_EQ(message(), "ERRORE CREAZIONE NUOVA PAGINA");
}

}  // namespace
