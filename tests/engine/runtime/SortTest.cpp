/*
 * Runs rt::sortFile, rt::sortIntoIndexed and the file helpers on files in a fresh TempFolderTest
 * folder, checking padding and cutting to the record length, stable key order, empty and missing
 * inputs, names that differ only in case, and a FileLookupScope under which a job sees its own
 * writes and deletes.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "common/FileNames.h"
#include "engine/runtime/Files.h"
#include "engine/runtime/IndexedFile.h"
#include "engine/runtime/LineSequentialFile.h"

namespace {

namespace st = rt::status;

class Sort : public TempFolderTest {};

TEST_F(Sort, InPlaceByKeyRangeStableInUnsignedByteOrder) {
  // Key = characters 1-2. "\xE0" (a-grave) sorts after every ASCII letter.
  writeText("P.DAT",
            "1BB first\r\n2\xE0"
            "A\n3AA\n4BB second\n5AZ\n");
  // In place with record length 9 and key bytes 1-2: CR LF ends a line, short lines are
  // blank-padded to 9, "4BB second" is cut to "4BB secon", and the two BB records keep their input
  // order.
  ASSERT_EQ(rt::sortFile(file("P.DAT"), file("P.DAT"), 9, {{1, 2}}), st::Ok);
  EXPECT_EQ(readText("P.DAT"),
            "3AA      \n5AZ      \n1BB first\n4BB secon\n2\xE0"
            "A      \n");
}

TEST_F(Sort, EmptyOrMissingInput) {
  writeText("E.DAT", "");
  EXPECT_EQ(rt::sortFile(file("E.DAT"), file("E.DAT"), 9, {{0, 1}}), st::Ok);
  EXPECT_EQ(readText("E.DAT"), "");
  // A missing input gives FileNotFound and, as the next line checks, creates no output file.
  EXPECT_EQ(rt::sortFile(file("NONE.DAT"), file("OUT.DAT"), 9, {{0, 1}}), st::FileNotFound);
  EXPECT_FALSE(rt::fileExists(file("OUT.DAT")));
}

TEST_F(Sort, IntoAnIndexedFile) {
  writeText("P.DAT", "C2\nA1\nB3\n");
  rt::IndexedFile idx(file("P.ARW"), 4, {rt::KeySpec{{{0, 2}}, false}}, rt::AccessMode::Sequential);
  ASSERT_EQ(rt::sortIntoIndexed(file("P.DAT"), 4, {{0, 2}}, idx), st::Ok);
  // Though the indexed file is named P.ARW, P.IDX is expected beside it.
  EXPECT_TRUE(rt::fileExists(file("P.IDX")));  // the manifest beside it
  ASSERT_EQ(idx.open(rt::OpenMode::Input), st::Ok);
  std::string got;
  while (idx.readNext() == st::Ok) got += idx.record().substr(0, 2);
  EXPECT_EQ(got, "A1B3C2");
}

TEST_F(Sort, IntoAnIndexedFileStopsAtADuplicateKeepingEarlierRecords) {
  writeText("P.DAT", "B1 x\nA1\nB1 y\nC1\n");
  rt::IndexedFile idx(file("P.ARW"), 4, {rt::KeySpec{{{0, 2}}, false}});
  // Sorted stably the input is A1, B1 x, B1 y, C1; loading stops at B1 y, so A1 and B1 x stay and
  // C1 is never stored.
  EXPECT_EQ(rt::sortIntoIndexed(file("P.DAT"), 4, {{0, 2}}, idx), st::DuplicateKey);
  ASSERT_EQ(idx.open(rt::OpenMode::Input), st::Ok);
  EXPECT_EQ(idx.recordCount(), 2u);
  EXPECT_EQ(idx.readByKey(0, "B1"), st::Ok);
  EXPECT_EQ(idx.record(), "B1 x");
}

TEST_F(Sort, ExistsAndDeleteIgnoreTheCaseOfNames) {
  writeText("ncp001.dat", "x");
  EXPECT_TRUE(rt::fileExists(file("NCP001.DAT")));
  EXPECT_FALSE(rt::fileExists(file("NCP002.DAT")));
  EXPECT_TRUE(rt::deleteFile(file("NCP001.DAT")));
  EXPECT_FALSE(rt::fileExists(file("ncp001.dat")));
  // Deleting a file that is already gone still returns true.
  EXPECT_TRUE(rt::deleteFile(file("NCP001.DAT")));  // already gone
  writeText("X.DAT", "");
  writeText("X.IDX", "");
  EXPECT_TRUE(rt::deleteIndexedFile(file("x.DAT")));
  EXPECT_FALSE(rt::fileExists(file("X.IDX")));
}

// A print job looks files up once; what it writes, sorts and deletes through
// these files is seen at once, whatever the case it names them in.
TEST_F(Sort, WithinOneJobTheJobsOwnChangesAreSeen) {
  const common::FileLookupScope job;
  // Checked as missing first, then written under a lower-case name: the scope's lookups must still
  // see the new file.
  EXPECT_FALSE(rt::fileExists(file("NMP001.DAT")));
  rt::LineSequentialFile out(file("nmp001.dat"), 4);
  ASSERT_EQ(out.open(rt::OpenMode::Output), st::Ok);
  ASSERT_EQ(out.write("B"), st::Ok);
  ASSERT_EQ(out.write("A"), st::Ok);
  ASSERT_EQ(out.close(), st::Ok);
  EXPECT_TRUE(rt::fileExists(file("NMP001.DAT")));
  rt::LineSequentialFile in(file("NMP001.DAT"), 4);
  EXPECT_EQ(in.open(rt::OpenMode::Input), st::Ok);
  in.close();

  EXPECT_FALSE(rt::fileExists(file("SORTED.DAT")));
  ASSERT_EQ(rt::sortFile(file("NMP001.DAT"), file("sorted.dat"), 4, {{0, 1}}), st::Ok);
  EXPECT_TRUE(rt::fileExists(file("SORTED.DAT")));
  EXPECT_EQ(readText("sorted.dat"), "A   \nB   \n");

  EXPECT_TRUE(rt::deleteFile(file("NMP001.DAT")));
  EXPECT_FALSE(rt::fileExists(file("nmp001.dat")));
  EXPECT_EQ(rt::LineSequentialFile(file("nmp001.dat"), 4).open(rt::OpenMode::Input), st::FileNotFound);

  rt::IndexedFile index(file("ndx001.dat"), 4, {rt::KeySpec{{{0, 1}}, false}});
  EXPECT_EQ(index.open(rt::OpenMode::Input), st::FileNotFound);
  ASSERT_EQ(index.open(rt::OpenMode::Output), st::Ok);
  ASSERT_EQ(index.write("A"), st::Ok);
  ASSERT_EQ(index.close(), st::Ok);
  // Reopened under the upper-case name with no key specs, the file written above still opens for
  // input.
  rt::IndexedFile again(file("NDX001.DAT"), 4, {});
  EXPECT_EQ(again.open(rt::OpenMode::Input), st::Ok);
}

}  // namespace
