#include "common/PdfNames.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/FileNames.h"

namespace {

// The desk finds, whatever the case, the PDF the maker wrote beside the data file.
TEST(PdfNames, TheDeskLooksWhereTheMakerWrites) {
  struct Case {
    const char* dataFile;
    const char* written;
  } cases[] = {
      {"/s/DOC/abc123456.dat", "ABC123456.PDF"},
      {"/s/DOC/Doc1.Dat", "DOC1.PDF"},
      {"/s/DOC/a.b.DAT", "A.B.PDF"},
      {"/s/DOC/prot\xC3\xA8.dat", "PROT\xC3\xA8.PDF"},  // only ASCII letters change case
  };
  for (const auto& c : cases) {
    const std::filesystem::path data(c.dataFile);
    EXPECT_EQ(common::makerPdfName(data.filename().string()), c.written) << c.dataFile;
    const std::filesystem::path looked(common::deskPdfPath(c.dataFile));
    EXPECT_EQ(looked.parent_path(), data.parent_path()) << c.dataFile;
    EXPECT_TRUE(common::equalsNoCase(looked.filename().string(), c.written)) << looked;
  }
}

TEST(PdfNames, EachSideCutsTheNameItsOwnWay) {
  // The maker drops the extension, whatever its length; the desk four characters.
  EXPECT_EQ(common::makerPdfName("reportdat"), "REPORTDAT.PDF");
  EXPECT_EQ(common::makerPdfName("x.bdat"), "X.PDF");
  EXPECT_EQ(common::deskPdfPath("/x/y/P1.dat"), "/x/y/P1.pdf");
  EXPECT_EQ(common::deskPdfPath("/x/\xC3\xA8.d\xC3\xA0t"), "/x/\xC3\xA8.pdf");  // characters, not bytes
  EXPECT_EQ(common::deskPdfPath("abcd"), ".pdf");
  EXPECT_EQ(common::deskPdfPath("abc"), "abc.pdf");  // too short to cut
}

}  // namespace
