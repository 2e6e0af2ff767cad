// The blank metric form written as text into the current folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/building_forms/BlankMetricForm.h"
#include "engine/support/TestFolder.h"

namespace {

namespace fs = std::filesystem;

// Each test runs in a fresh folder made the current one, because writeBlankMetricForm writes
// STAM_V.DOC into the current folder; TearDown restores the old folder before removing the fresh
// one.
class BlankMetricForm : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = testsupport::freshTestFolder("s6form_");
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // std::getline drops each newline, so an empty record reads back as an empty string; a missing
  // file gives an empty vector.
  static std::vector<std::string> readLines() {
    std::ifstream in("STAM_V.DOC", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  fs::path old_, dir_;
};

TEST_F(BlankMetricForm, SixtyOneRecordsAndThreeEmptyLines) {
  // The flag starts as 'x' so the test shows the call itself sets it: '0' when the file is
  // written.
  char flag = 'x';
  engine::writeBlankMetricForm(&flag);
  EXPECT_EQ(flag, '0');
  const auto lines = readLines();
  // 61 records plus the 3 empty lines.
  ASSERT_EQ(lines.size(), 64u);
  // 2 + 125 + 1 + 5 = 133 characters, the width every non-empty line must have.
  const std::string border = " +" + std::string(125, '-') + "+     ";
  int empty = 0;
  for (const auto& l : lines) {
    if (l.empty())
      ++empty;
    else
      EXPECT_EQ(l.size(), 133u) << l;
  }
  EXPECT_EQ(empty, 3);
  EXPECT_TRUE(lines[4].empty() && lines[47].empty() && lines[49].empty());
  EXPECT_EQ(lines[0], border);
  EXPECT_EQ(lines[1].substr(3, 7), "KALVERO");
  EXPECT_EQ(lines[1].substr(56, 25), "ACQUISIZIONE DATI METRICI");
  EXPECT_EQ(lines[2].substr(118, 8), "Pag. ...");
  EXPECT_EQ(lines[2][127], '|');
  EXPECT_EQ(lines[6].substr(42, 47), "Spessore dei muri : .. tutti inferiori a 50 cm.");
  // The room table: 17 rows of two rooms, each followed by a divider.
  for (int r = 0; r < 17; ++r) {
    const std::string& room = lines[12 + 2 * r];
    EXPECT_EQ(room.substr(8, 2), "..");
    EXPECT_EQ(room.substr(21, 5), ".....");
    EXPECT_EQ(room.substr(119, 4), "....");
    EXPECT_EQ(lines[13 + 2 * r], " |" + std::string(63, ' ') + "|" + std::string(61, ' ') + "|     ");
  }
  EXPECT_EQ(lines[46], border);
  EXPECT_EQ(lines[48].substr(1, 53), "LEGENDA - Decodifica Tipologie di Ambiente previsti :");
  EXPECT_EQ(lines[50].substr(1, 7), "\"A\" - V");
  const std::string last =
      "\"F\" - Aree scoperte o comunque assimilabili, pertinenza esclusiva dell'u.i.u. trattata.";
  EXPECT_EQ(lines[63].substr(1, last.size()), last);

  // A second call replaces the file with the same records.
  engine::writeBlankMetricForm(&flag);
  EXPECT_EQ(flag, '0');
  EXPECT_EQ(readLines(), lines);
}

TEST_F(BlankMetricForm, AFileThatCannotBeCreatedSetsTheFlag) {
  // A folder with the file's name keeps the file from being opened for writing, so the call must
  // set '1' and leave the folder as it was.
  fs::create_directory("STAM_V.DOC");
  char flag = 'x';
  engine::writeBlankMetricForm(&flag);
  EXPECT_EQ(flag, '1');
  EXPECT_TRUE(fs::is_directory("STAM_V.DOC"));
}

}  // namespace
