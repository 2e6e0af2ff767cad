#include "common/FileNames.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

class FileNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("filenames_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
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
