#include "common/Cp1252.h"

#include <gtest/gtest.h>

TEST(Cp1252Test, RoundTripsEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(common::utf8ToCp1252(common::cp1252ToUtf8(all)), all);
}

TEST(Cp1252Test, MapsTheItalianLettersAndTheEuro) {
  EXPECT_EQ(common::cp1252ToUtf8("Citt\xE0 \x80"), "Città €");
  EXPECT_EQ(common::utf8ToCp1252("perché è già €"), "perch\xE9 \xE8 gi\xE0 \x80");
}

TEST(Cp1252Test, ReplacesWhatHasNoSingleByteForm) {
  EXPECT_EQ(common::utf8ToCp1252("a\xE2\x82"), "a?");            // cut sequence
  EXPECT_EQ(common::utf8ToCp1252("x\xF0\x9F\x98\x80y"), "x?y");  // emoji
  EXPECT_EQ(common::utf8ToCp1252("\xFFz"), "?z");
}

TEST(Cp1252Test, ChangesTheCaseOfLettersOnly) {
  struct Pair {
    unsigned char lower, upper;
  };
  // ASCII, accented, the letters at 0x8A-0x9F and y with diaeresis, whose capital is 0x9F.
  const Pair letters[] = {{'a', 'A'},   {'z', 'Z'},   {0xE0, 0xC0}, {0xFE, 0xDE},
                          {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}};
  for (const Pair& p : letters) {
    EXPECT_EQ(common::cp1252Upper(p.lower), p.upper) << int(p.lower);
    EXPECT_EQ(common::cp1252Lower(p.upper), p.lower) << int(p.upper);
  }
  // Division and multiplication signs, sharp s, digits and blanks keep their byte.
  for (const unsigned char c : {0xF7, 0xD7, 0xDF, int('0'), int(' '), 0x80}) {
    EXPECT_EQ(common::cp1252Upper(c), c) << int(c);
    EXPECT_EQ(common::cp1252Lower(c), c) << int(c);
  }
}
