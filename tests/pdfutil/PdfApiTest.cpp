// Loading the PDF library by path, and the recording stand-in the engine's tests use.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/support/RecordedPdf.h"
#include "pdfutil/PdfApi.h"

namespace fs = std::filesystem;

// Any call to a function the loaded library lacks returns 0, as does any call made with no library
// loaded at all; this test steps through nothing loaded, a partial library, the full library and
// then an unload.
TEST(PdfApiTest, MissingLibraryAndUnknownNamesAreFailedCalls) {
  pdfutil::PdfApi api;
  EXPECT_EQ(api.PdfCreateDoc(), 0) << "nothing loaded";
  std::string error;
  // A failed load leaves a message in the error text and leaves the object unloaded, so calls that
  // follow still return 0.
  EXPECT_FALSE(api.load("/nonexistent/PDFUTIL.so", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(api.loaded());
  EXPECT_EQ(api.PdfCreateDoc(), 0);

  // The partial library exports PdfCreateDoc alone, which returns 1; PdfCreatePage and PdfCloseDoc
  // resolve to nothing there and return 0.
  ASSERT_TRUE(api.load(PDFUTIL_PARTIAL_LIBRARY, &error)) << error;
  EXPECT_EQ(api.PdfCreateDoc(), 1);
  EXPECT_EQ(api.PdfCreatePage(1, 2100, 2950), 0) << "not exported";
  EXPECT_EQ(api.PdfCloseDoc("x.pdf"), 0);

  // Another library replaces the first, and its functions are found anew.
  ASSERT_TRUE(api.load(PDFUTIL_LIBRARY, &error)) << error;
  // PdfSetDocumentLimits is missing from the partial library but present in the full one, so it
  // answers 1 only after this second load, and 0 again once unload() drops the library.
  EXPECT_EQ(api.PdfSetDocumentLimits(2000, 100, 100, 100, 10000), 1);
  api.unload();
  EXPECT_EQ(api.PdfSetDocumentLimits(2000, 100, 100, 100, 10000), 0);
}

// The expected path is the upper-case file name PDFUTIL.so in the folder of the running
// executable, resolved through /proc/self/exe.
TEST(PdfApiTest, DefaultLibraryIsBesideTheBinaryHoldingTheLoader) {
  // The loader is linked into this test program.
  EXPECT_EQ(pdfutil::PdfApi::defaultLibraryPath(),
            (fs::canonical("/proc/self/exe").parent_path() / "PDFUTIL.so").string());

  // An installed name in another case is the library all the same.
  const fs::path folder = fs::temp_directory_path() / ("pdfutil_name_" + std::to_string(getpid()));
  // The process id in the folder name keeps concurrent runs from sharing it.
  fs::create_directories(folder);
  // With no matching file in the folder, libraryPathIn still answers the upper-case name there.
  EXPECT_EQ(pdfutil::PdfApi::libraryPathIn(folder.string()), (folder / "PDFUTIL.so").string())
      << "none there";
  // A copy named pdfutil.SO matches regardless of case and comes back under its own spelling, and
  // that file loads.
  fs::copy_file(PDFUTIL_LIBRARY, folder / "pdfutil.SO");
  const std::string path = pdfutil::PdfApi::libraryPathIn(folder.string());
  EXPECT_EQ(path, (folder / "pdfutil.SO").string());
  pdfutil::PdfApi api;
  EXPECT_TRUE(api.load(path));
  fs::remove_all(folder);
}

// The recording library writes each call as one tab-separated line to the file named by
// PDFUTIL_RECORD; PDFUTIL_FAIL names calls to refuse, here the second PdfInsertTxt and PdfLine.
TEST(PdfApiTest, RecordingStandInWritesOneLinePerCall) {
  const fs::path record = fs::temp_directory_path() / ("pdfrecord_" + std::to_string(getpid()) + ".txt");
  // Removing any leftover record means the file holds only this run's calls.
  fs::remove(record);
  ::setenv("PDFUTIL_RECORD", record.c_str(), 1);
  ::setenv("PDFUTIL_FAIL", "PdfInsertTxt#2,PdfLine", 1);
  const fs::path out = record.string() + ".pdf";
  {
    pdfutil::PdfApi api;
    ASSERT_TRUE(api.load(PDFUTIL_RECORDING_LIBRARY));
    EXPECT_EQ(api.PdfCreatePage(1, 2100, 2950), 1);
    // The name ends at its NUL (byte 10), so only "Times-Bold" is recorded, while the blanks of
    // "TrueType  " are kept.
    char name[20] = "Times-Bold";
    std::fill(name + 11, name + 20, ' ');  // NUL then blanks, as the engine fills it
    EXPECT_EQ(api.PdfCreateFont(name, 9.5f, "TrueType  "), 1);
    // In the record, the tab and backslash become the four-character escapes \x09 and \x5C so the
    // tab-separated fields stay split correctly; the byte E0 and the negative x pass through
    // unchanged.
    EXPECT_EQ(api.PdfInsertTxt("  Citt\xE0\tA\\B", -5, 2950), 1);
    // Refused calls are still written to the record, as the expected text shows.
    EXPECT_EQ(api.PdfInsertTxt("", 1, 2), 0) << "second text fails on request";
    EXPECT_EQ(api.PdfLine(0, 1, 2, 3, 4), 0);
    EXPECT_EQ(api.PdfImportTIFF("Kalvero.tif", 100, 2700, 0.0f, 0, 0, 0.15f, 0.0f), 1);
    EXPECT_EQ(api.PdfCloseDoc(out.c_str()), 1);
  }
  ::unsetenv("PDFUTIL_RECORD");
  ::unsetenv("PDFUTIL_FAIL");

  std::ifstream in(record, std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(raw,
            "PdfCreatePage\t1\t2100\t2950\n"
            "PdfCreateFont\tTimes-Bold\t9.5\tTrueType  \n"
            "PdfInsertTxt\t  Citt\xE0\\x09"
            "A\\x5C"
            "B\t-5\t2950\n"
            "PdfInsertTxt\t\t1\t2\n"
            "PdfLine\t0\t1\t2\t3\t4\n"
            "PdfImportTIFF\tKalvero.tif\t100\t2700\t0\t0\t0\t0.15\t0\n"
            "PdfCloseDoc\t" +
                out.string() + "\n");

  // readPdfCalls parses one call per line; calls[5] is PdfImportTIFF, and its argument 6 is the
  // 0.15 scale.
  const auto calls = recordedpdf::readPdfCalls(record);
  ASSERT_EQ(calls.size(), 7u);
  EXPECT_EQ(calls[5].real(6), 0.15f);
  // placedTexts yields one entry per PdfInsertTxt with the escapes undone, including the refused
  // empty text, and pairs each with the font and size in force.
  const auto texts = recordedpdf::placedTexts(calls);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], (recordedpdf::PlacedText{"  Citt\xE0\tA\\B", -5, 2950, 1, "Times-Bold", 9.5f}));
  EXPECT_EQ(recordedpdf::only(calls, "PdfLine").at(0).integer(4), 4);
  EXPECT_TRUE(fs::exists(out)) << "the closed document is written";
  fs::remove(record);
  fs::remove(out);
}
