// The document reader's contract, which every module of the engine relies on
// (the current record changes only on a read that succeeds), read from the
// disk and from a job's loaded copy alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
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
  // Runs `check` reading from the disk, then from a job's loaded copy of `p`.
  template <class Check>
  void fromDiskAndLoaded(const fs::path& p, Check check) {
    for (const bool loaded : {false, true}) {
      SCOPED_TRACE(loaded ? "loaded" : "from the disk");
      std::unique_ptr<engine::LoadedDocumentScope> scope;
      if (loaded) scope = std::make_unique<engine::LoadedDocumentScope>(p);
      check();
    }
  }
  fs::path dir_;
};

TEST_F(DocumentReaderTest, KeepsTheLastRecordPastTheEnd) {
  // A short line is padded, a CR before the LF is dropped.
  const fs::path p = write("first\r\nsecond\n");
  fromDiskAndLoaded(p, [&] {
    DocumentReader r(p, 350, 356);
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
    EXPECT_EQ(r.open(), rt::status::AlreadyOpen);
    EXPECT_EQ(r.close(), rt::status::Ok);
    EXPECT_EQ(r.close(), rt::status::NotOpen);
    EXPECT_EQ(r.readNext(), rt::status::NotOpenInput);
  });
}

TEST_F(DocumentReaderTest, ReopensAtAPositionNotAtAnEqualKey) {
  const fs::path p = write("same key A\nsame key B\nsame key C\n");
  fromDiskAndLoaded(p, [&] {
    DocumentReader r(p);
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
  });
}

TEST_F(DocumentReaderTest, AMissingFileGivesItsStatusAndNoRecord) {
  const fs::path p = dir_ / "NCA999.DAT";
  fromDiskAndLoaded(p, [&] {
    DocumentReader r(p);
    EXPECT_EQ(r.open(), rt::status::FileNotFound);
    EXPECT_FALSE(r.isOpen());
    EXPECT_EQ(r.readNext(), rt::status::NotOpenInput);
    EXPECT_FALSE(r.okOrEnd());
    EXPECT_EQ(r.record(), padded(""));
    EXPECT_EQ(r.type(), ' ');
  });
}

// The loaded copy is taken at the first opening and serves every later reader
// of the job, whatever the disk holds by then; other files are read as they are.
TEST(LoadedDocument, IsReadFromTheDiskOnce) {
  const fs::path dir = testsupport::freshTestFolder("docreader_");
  const fs::path doc = dir / "NCA123.DAT", other = dir / "NCA123.DXT";
  std::ofstream(doc, std::ios::binary) << "one\ntwo\n";
  std::ofstream(other, std::ios::binary) << "x\n";
  {
    const engine::LoadedDocumentScope scope(dir / "nca123.dat");
    DocumentReader first(doc);
    ASSERT_EQ(first.open(), rt::status::Ok);
    fs::remove(doc);
    std::ofstream(other, std::ios::binary) << "y\n";
    for (int i = 0; i < 2; ++i) {
      DocumentReader again(doc);
      ASSERT_EQ(again.open(), rt::status::Ok);
      EXPECT_EQ(again.readNext(), rt::status::Ok);
      EXPECT_EQ(again.readNext(), rt::status::Ok);
      EXPECT_EQ(again.record(), padded("two"));
      EXPECT_EQ(again.readNext(), rt::status::AtEnd);
    }
    DocumentReader elsewhere(other);
    ASSERT_EQ(elsewhere.open(), rt::status::Ok);
    elsewhere.readNext();
    EXPECT_EQ(elsewhere.record(), padded("y"));
  }
  // Past the scope the disk answers again.
  EXPECT_EQ(DocumentReader(doc).open(), rt::status::FileNotFound);
  fs::remove_all(dir);
}

}  // namespace
