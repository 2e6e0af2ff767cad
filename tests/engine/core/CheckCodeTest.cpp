// Check code: the properties the code must keep, on files written by the test.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/CheckCode.h"
#include "engine/support/TestFolder.h"

namespace fs = std::filesystem;

namespace {

// Fixture giving each test a fresh folder, a writer of line files and a runner that fills a
// request area and computes its check code.
class CheckCode : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testsupport::freshTestFolder("checkcode_"); }
  // Removes the folder and every file the test wrote, so no test sees another's data.
  void TearDown() override { fs::remove_all(dir_); }

  // Writes in binary mode so the chosen line end, such as "\r\n", reaches the file byte for byte;
  // returns the path as text for the request's path field.
  std::string write(const std::string& name, const std::vector<std::string>& lines, const char* eol = "\n") {
    const fs::path p = dir_ / name;
    std::ofstream out(p, std::ios::binary);
    for (const auto& l : lines) out << l << eol;
    return p.string();
  }

  engine::CheckCodeRequest run(const std::string& path, bool carry = false, std::uint64_t total = 0) {
    engine::CheckCodeRequest r;
    // Blanks the whole request first, so the path is blank-padded after its bytes and every field
    // the computation leaves alone reads as spaces.
    std::memset(&r, ' ', sizeof r);
    std::memcpy(r.path, path.data(), path.size());
    // '1' tells the computation to add to the total given at the next line; '0' makes it start
    // from zero whatever total is passed.
    r.continueFlag[0] = carry ? '1' : '0';
    r.setTotal(total);
    engine::computeCheckCode(r);
    return r;
  }

  fs::path dir_;
};

TEST(CheckCodeTable, DigitsAreReplacedByPosition) {
  // 0 -> X/Q, 3 -> H/T, 5 -> M/R, 7 -> C/W, 9 -> L/Z; other digits stay.
  auto code = [](std::uint64_t v) {
    const auto c = engine::checkCodeOf(v);
    return std::string(c.begin(), c.end());
  };
  // Positions 1 to 5 take the first letter of a digit's pair and positions 6 to 9 the second, so
  // nine zeros give five X then four Q.
  EXPECT_EQ(code(0), "XXXXXQQQQ");
  // In 123456789 the 3 sits at position 3 (H), the 5 at 5 (M), the 7 at 7 (W) and the 9 at 9 (Z).
  EXPECT_EQ(code(123456789), "12H4M6W8Z");
  // 1123456789 mod 10^9 is 123456789, so the code matches the line above.
  EXPECT_EQ(code(1123456789), "12H4M6W8Z");  // mod 10^9
  EXPECT_EQ(code(987654321), "L8C6M4T21");
}

TEST_F(CheckCode, EmptyFileKeepsTheRunningTotal) {
  const auto r = run(write("empty.dat", {}), true, 777);
  EXPECT_EQ(r.errorFlag[0], '0');
  EXPECT_EQ(r.total(), 777u);
  // 777 reads as 000000777: zeros at positions 1 to 5 give X, the zero at 6 gives Q, and the
  // sevens at 7 to 9 give W; the field's last two places stay blank.
  EXPECT_EQ(std::string(r.checkCode, 11), "XXXXXQWWW  ");
  EXPECT_EQ(std::string(r.retCodeText, 11), "RET-CODE = ");
}

TEST_F(CheckCode, SumsTheSpanWithBlanksForMissingPositions) {
  const auto r1 = run(write("one.dat", {"A"}));
  // One line "A" counts 65 for its byte, plus 32 for each of the kCheckSpan - 1 positions it
  // lacks.
  EXPECT_EQ(r1.total(), 65u + 32u * (engine::kCheckSpan - 1));
  // Bytes past the span do not count; CR LF reads like LF; high bytes count as 0-255.
  std::string longLine(engine::kCheckSpan, 'B');
  // The first line fills the span with 'B' (66) and ZZZZ falls past it; the second counts 0xE8 as
  // 232 plus blanks; the CRs add nothing.
  const auto r2 = run(write("two.dat", {longLine + "ZZZZ", "\xE8"}, "\r\n"));
  EXPECT_EQ(r2.total(), 66u * engine::kCheckSpan + 0xE8 + 32u * (engine::kCheckSpan - 1));
}

TEST_F(CheckCode, TotalsAddUpAcrossFilesAndIgnoreAStaleTotalWithoutCarry) {
  const auto a = write("a.dat", {"0001001A0010000A", "0001001I0010000 2ROSSI"});
  const auto b = write("b.dat", {"0001001M0010000 7TECNICO"});
  const auto both =
      write("ab.dat", {"0001001A0010000A", "0001001I0010000 2ROSSI", "0001001M0010000 7TECNICO"});
  // Without carry the stale 999999 is dropped, as the last check of this test confirms.
  const auto first = run(a, false, 999999);
  // Carrying the first file's total into the second must give the same total and nine code
  // positions as one file holding all three lines.
  const auto second = run(b, true, first.total());
  const auto whole = run(both);
  EXPECT_EQ(second.total(), whole.total());
  EXPECT_EQ(std::string(second.checkCode, 9), std::string(whole.checkCode, 9));
  EXPECT_EQ(run(a).total(), first.total());
}

TEST_F(CheckCode, MissingFileFailsWithoutTouchingTotalOrCode) {
  // Carry is on with 42, so a failure must leave that total as passed in.
  const auto r = run((dir_ / "none.dat").string(), true, 42);
  EXPECT_EQ(r.errorFlag[0], '1');
  EXPECT_EQ(std::string(r.message, 38), " ML-010      ERR OPEN INP DOCUMENTO   ");
  // File status "35" comes with the error flag '1' and the message above; the code field keeps the
  // blanks set by run.
  EXPECT_EQ(std::string(r.fileStatus, 2), "35");
  EXPECT_EQ(r.total(), 42u);
  EXPECT_EQ(std::string(r.checkCode, 11), std::string(11, ' '));
}

}  // namespace
