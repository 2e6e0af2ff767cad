// The document reader's contract, which every module of the engine relies on:
// the current record changes only on a read that succeeds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/DocumentReader.h"
#include "engine/support/TestFolder.h"

namespace fs = std::filesystem;
using engine::DocumentReader;

namespace {

std::string padded(std::string s, std::size_t n = 350) {
  s.resize(n, ' ');
  return s;
}

class DocumentReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testsupport::freshTestFolder("docreader_"); }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path write(const std::string& bytes) {
    const fs::path p = dir_ / "NCA123.DAT";
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  fs::path dir_;
};

TEST_F(DocumentReaderTest, KeepsTheLastRecordPastTheEnd) {
  // A short line is padded, a CR before the LF is dropped.
  DocumentReader r(write("first\r\nsecond\n"), 350, 356);
  ASSERT_EQ(r.open(), rt::status::Ok);
  ASSERT_EQ(r.readNext(), rt::status::Ok);
  EXPECT_EQ(r.record(), padded("first", 356));
  ASSERT_EQ(r.readNext(), rt::status::Ok);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(r.readNext(), rt::status::AtEnd);
    EXPECT_TRUE(r.okOrEnd());
    EXPECT_EQ(r.record(), padded("second", 356));
    EXPECT_EQ(r.position(), 2u);
  }
  EXPECT_EQ(r.close(), rt::status::Ok);
  EXPECT_EQ(r.close(), rt::status::NotOpen);
}

TEST_F(DocumentReaderTest, ReopensAtAPositionNotAtAnEqualKey) {
  DocumentReader r(write("same key A\nsame key B\nsame key C\n"));
  ASSERT_EQ(r.open(), rt::status::Ok);
  r.readNext();
  r.readNext();
  EXPECT_EQ(r.reopenAt(r.position()), rt::status::Ok);
  EXPECT_EQ(r.record(), padded("same key B"));
  EXPECT_EQ(r.position(), 2u);
  // Past the end: "10", the last record kept.
  EXPECT_EQ(r.reopenAt(7), rt::status::AtEnd);
  EXPECT_EQ(r.record(), padded("same key C"));
  EXPECT_EQ(r.position(), 3u);
}

TEST_F(DocumentReaderTest, AMissingFileGivesItsStatusAndNoRecord) {
  DocumentReader r(dir_ / "NCA999.DAT");
  EXPECT_EQ(r.open(), rt::status::FileNotFound);
  EXPECT_FALSE(r.isOpen());
  EXPECT_EQ(r.readNext(), rt::status::NotOpenInput);
  EXPECT_FALSE(r.okOrEnd());
  EXPECT_EQ(r.record(), padded(""));
  EXPECT_EQ(r.type(), ' ');
}

}  // namespace
