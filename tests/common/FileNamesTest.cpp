#include "common/FileNames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

class FileNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Made by mkdtemp: a parallel run of the same test never shares it.
    std::string pattern = (fs::temp_directory_path() / "filenames_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  void touch(const std::string& name) { std::ofstream(dir / name) << "x"; }
  fs::path dir;
};

TEST_F(FileNamesTest, FindsAWrittenNameWhateverItsCase) {
  touch("Orvel.PDF");
  touch("NCA123.dat");
  struct Case { const char* asked; const char* found; } cases[] = {
      {"Orvel.pdf", "Orvel.PDF"}, {"ORVEL.PDF", "Orvel.PDF"}, {"nca123.DAT", "NCA123.dat"}};
  for (const auto& c : cases) {
    auto hit = common::findNoCase(dir, c.asked);
    ASSERT_TRUE(hit) << c.asked;
    EXPECT_EQ(hit->filename().string(), c.found) << c.asked;
  }
  EXPECT_TRUE(common::findNoCase(dir / "orvel.pdf"));
}

TEST_F(FileNamesTest, ExactMatchWinsAndMissingIsNothing) {
  touch("a.dat");
  touch("A.DAT");
  EXPECT_EQ(common::findNoCase(dir, "A.DAT")->filename().string(), "A.DAT");
  EXPECT_FALSE(common::findNoCase(dir, "b.dat"));
  EXPECT_FALSE(common::findNoCase(dir / "missing", "a.dat"));
  EXPECT_FALSE(common::findNoCase(dir, "a.da"));
}
