#include "common/FileNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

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
  struct Case {
    const char* asked;
    const char* found;
  } cases[] = {{"Orvel.pdf", "Orvel.PDF"}, {"ORVEL.PDF", "Orvel.PDF"}, {"nca123.DAT", "NCA123.dat"}};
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
  fs::create_directory(dir / "sub");
  touch("sub/x.dat");
  // The same answers from a fresh look and, in a job's scope, from the folder's listing
  // taken at a first miss.
  for (const bool listed : {false, true}) {
    SCOPED_TRACE(listed ? "listed" : "fresh");
    std::optional<common::FileLookupScope> job;
    if (listed) {
      job.emplace();
      EXPECT_FALSE(common::findNoCase(dir, "none.dat"));
    }
    EXPECT_EQ(common::findNoCase(dir, "A.DAT")->filename().string(), "A.DAT");
    EXPECT_EQ(common::findNoCase(dir, "a.dat")->filename().string(), "a.dat");
    EXPECT_EQ(common::findNoCase(dir, "sub/x.dat"), dir / "sub/x.dat");
    EXPECT_FALSE(common::findNoCase(dir, "b.dat"));
    EXPECT_FALSE(common::findNoCase(dir / "missing", "a.dat"));
    EXPECT_FALSE(common::findNoCase(dir, "a.da"));
  }
}

// Within one job's scope the answers are those of a fresh look, as long as the
// job reports what it changes; nothing seen is kept past the scope.
TEST_F(FileNamesTest, AScopeAnswersAsAFreshLookUntilItsJobChangesFiles) {
  auto foundName = [&](const char* name) {
    const auto hit = common::findNoCase(dir, name);
    return hit ? hit->filename().string() : std::string();
  };
  touch("NCA001.dat");
  {
    const common::FileLookupScope job;
    EXPECT_EQ(foundName("NCA001.DAT"), "NCA001.dat");
    EXPECT_FALSE(common::findNoCase(dir, "NMA001.DAT"));
    EXPECT_EQ(common::fileTypeOf(dir / "NMA001.DAT"), fs::file_type::not_found);

    // Another process's change is not seen within the job...
    touch("nma001.dat");
    EXPECT_FALSE(common::findNoCase(dir, "NMA001.DAT"));
    // ...the job's own is, once reported.
    common::filesChanged();
    EXPECT_EQ(foundName("NMA001.DAT"), "nma001.dat");
    fs::remove(dir / "nma001.dat");
    touch("NMA001.DAT");
    common::filesChanged();
    EXPECT_EQ(foundName("NMA001.DAT"), "NMA001.DAT");
    EXPECT_EQ(common::fileTypeOf(dir / "NMA001.DAT"), fs::file_type::regular);
    fs::remove(dir / "NMA001.DAT");
    {
      // A nested scope starts afresh and hands back the outer one's.
      const common::FileLookupScope inner;
      EXPECT_FALSE(common::findNoCase(dir, "NMA001.DAT"));
    }
    EXPECT_TRUE(common::findNoCase(dir, "NMA001.DAT"));
  }
  // The next job looks again.
  EXPECT_FALSE(common::findNoCase(dir, "NMA001.DAT"));
  EXPECT_EQ(common::fileTypeOf(dir / "NCA001.dat"), fs::file_type::regular);
  common::filesChanged();  // no scope: nothing to forget
}

TEST_F(FileNamesTest, OtherSpellingsAreEveryEntryOfTheNameButItself) {
  for (const char* name : {"D1.PDF", "d1.pdf", "D1.Pdf", "D1.PDF.bak", "D2.pdf", "D1.dat"}) touch(name);
  const common::FileLookupScope scope;  // keeps no listing: a file written since is found
  EXPECT_TRUE(common::otherSpellings(dir, "D3.PDF").empty());
  touch("d3.pdf");
  const struct {
    const char* name;
    std::vector<std::string> others;
  } cases[] = {
      {"D1.PDF", {"D1.Pdf", "d1.pdf"}},
      {"d1.PDF", {"D1.PDF", "D1.Pdf", "d1.pdf"}},  // the name itself need not be there
      {"D2.PDF", {"D2.pdf"}},
      {"D3.PDF", {"d3.pdf"}},
      {"D4.PDF", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> found;
    for (const auto& p : common::otherSpellings(dir, c.name)) {
      EXPECT_EQ(p.parent_path(), dir);
      found.push_back(p.filename().string());
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.others) << c.name;
  }
  EXPECT_EQ(common::foldCase("Orvel.PDF\xC8"), "orvel.pdf\xC8") << "only ASCII letters fold";
  EXPECT_TRUE(common::otherSpellings(dir / "missing", "D1.PDF").empty());
}
