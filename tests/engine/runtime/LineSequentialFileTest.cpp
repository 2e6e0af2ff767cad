/*
 * Tests LineSequentialFile, which reads text lines as fixed-length, blank-padded records and
 * writes each record as a padded line ending in LF, along with the statuses it gives for a wrong
 * mode or state.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "engine/runtime/LineSequentialFile.h"

namespace {

using rt::LineSequentialFile;
using rt::OpenMode;
namespace st = rt::status;

class LineSequential : public TempFolderTest {};

TEST_F(LineSequential, FirstReadOnEmptyFileIsEndOfFile) {
  writeText("E.DAT", "");
  LineSequentialFile f(file("E.DAT"), 4);
  ASSERT_EQ(f.open(OpenMode::Input), st::Ok);
  EXPECT_EQ(f.readNext(), st::AtEnd);
  // Reaching the end on the first read leaves the record area as blanks of the record length.
  EXPECT_EQ(f.record(), "    ");
  EXPECT_EQ(f.lastStatus(), st::AtEnd);
}

TEST_F(LineSequential, MissingFileGives35AndNameCaseDoesNotMatter) {
  LineSequentialFile missing(file("NONE.DAT"), 4);
  EXPECT_EQ(missing.open(OpenMode::Input), st::FileNotFound);
  // A read on a handle whose open failed answers NotOpenInput, not AtEnd.
  EXPECT_EQ(missing.readNext(), st::NotOpenInput);
  writeText("doc.dat", "X\n");
  LineSequentialFile f(file("DOC.DAT"), 4);
  ASSERT_EQ(f.open(OpenMode::Input), st::Ok);
  EXPECT_EQ(f.readNext(), st::Ok);
  EXPECT_EQ(f.record(), "X   ");
}

TEST_F(LineSequential, ShortLongAndCrLfLinesBecomeFixedRecords) {
  // short, exact, long, CR LF, CR LF exact length, empty line, last line without LF
  writeText("L.DAT", "AB\nABCD\nABCDEFG\nXY\r\nWXYZ\r\n\nEND");
  LineSequentialFile f(file("L.DAT"), 4);
  ASSERT_EQ(f.open(OpenMode::Input), st::Ok);
  // Lines longer than the record length are cut, CR before LF is dropped, an empty line becomes
  // all blanks, and a final line without LF is still read.
  for (std::string_view expected : {"AB  ", "ABCD", "ABCD", "XY  ", "WXYZ", "    ", "END "}) {
    ASSERT_EQ(f.readNext(), st::Ok);
    EXPECT_EQ(f.record(), expected);
  }
  EXPECT_EQ(f.readNext(), st::AtEnd);
}

TEST_F(LineSequential, ReadAfterEndKeepsLastRecordAndAnswers10Again) {
  writeText("L.DAT", "ONE\nTWO\n");
  LineSequentialFile f(file("L.DAT"), 3);
  ASSERT_EQ(f.open(OpenMode::Input), st::Ok);
  std::string mine = "---";
  // This overload fills the caller's buffer. After the end, both that buffer and record() keep the
  // last record read.
  EXPECT_EQ(f.readNext(mine), st::Ok);
  EXPECT_EQ(f.readNext(mine), st::Ok);
  EXPECT_EQ(f.readNext(mine), st::AtEnd);
  EXPECT_EQ(f.readNext(mine), st::AtEnd);
  EXPECT_EQ(mine, "TWO");
  EXPECT_EQ(f.record(), "TWO");
}

TEST_F(LineSequential, WriteExtendAndWrongModeStatuses) {
  {
    LineSequentialFile f(file("W.DAT"), 4);
    ASSERT_EQ(f.open(OpenMode::Output), st::Ok);
    EXPECT_EQ(f.open(OpenMode::Output), st::AlreadyOpen);
    EXPECT_EQ(f.readNext(), st::NotOpenInput);
    EXPECT_EQ(f.write("A"), st::Ok);
    EXPECT_EQ(f.write("BCDEFG"), st::Ok);
    EXPECT_EQ(f.close(), st::Ok);
    EXPECT_EQ(f.close(), st::NotOpen);
  }
  {
    LineSequentialFile f(file("W.DAT"), 4);
    ASSERT_EQ(f.open(OpenMode::Extend), st::Ok);
    EXPECT_EQ(f.write("C"), st::Ok);
  }
  // Each written record is padded or cut to 4 and ended with LF. Extend appends, and the second
  // handle's contents reach the file when it goes out of scope, without an explicit close.
  EXPECT_EQ(readText("W.DAT"), "A   \nBCDE\nC   \n");
  LineSequentialFile f(file("W.DAT"), 4);
  ASSERT_EQ(f.open(OpenMode::Input), st::Ok);
  EXPECT_EQ(f.write("X"), st::NotOpenOutput);
}

}  // namespace
