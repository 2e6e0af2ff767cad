/*
 * Tests fixed-width field helpers: moveField blank-pads or cuts into a buffer, fieldOf reads
 * positions past a short record as blanks, setField first extends the record with blanks, and
 * Fixed<N> compares with literals as if blank-padded.
 */
#include <gtest/gtest.h>

#include "engine/runtime/Field.h"

namespace {

TEST(FixedFieldMove, PadsCutsAndLeftJustifies) {
  struct Case {
    std::string_view src;
    std::string_view expected;
  };
  for (const Case& c : {Case{"", "     "}, Case{"AB", "AB   "}, Case{"ABCDE", "ABCDE"},
                        Case{"ABCDEFG", "ABCDE"}, Case{" A", " A   "}}) {
    char f[5];
    rt::moveField(f, c.src);
    EXPECT_EQ(std::string_view(f, 5), c.expected) << "from '" << c.src << "'";
  }
}

TEST(FixedFieldMove, FieldPastTheEndOfAShortRecordReadsAsBlanks) {
  EXPECT_EQ(rt::fieldOf("ABCDEF", 4, 4), "EF  ");
  EXPECT_EQ(rt::fieldOf("ABC", 10, 3), "   ");
  EXPECT_EQ(rt::fieldOf("ABCDEF", rt::Field{"x", 1, 2}), "BC");
  std::string rec = "AB";
  // The record is padded to position 4 before "Z" goes in, and the field is then filled out to its
  // width of 3.
  rt::setField(rec, {"x", 4, 3}, "Z");
  EXPECT_EQ(rec, "AB  Z  ");
}

TEST(FixedFieldMove, FixedComparesWithLiteralAsIfBlankPadded) {
  rt::Fixed<4> f("AB");
  EXPECT_EQ(f.view(), "AB  ");
  EXPECT_TRUE(f == "AB");
  EXPECT_TRUE(f == "AB    ");
  EXPECT_FALSE(f == "ABC");
  EXPECT_FALSE(f == "AB  X");
  EXPECT_TRUE(rt::Fixed<3>().blank());
  f = "LONGER";
  EXPECT_EQ(f.str(), "LONG");
}

}  // namespace
