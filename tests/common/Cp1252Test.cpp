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
  EXPECT_EQ(common::utf8ToCp1252("a\xE2\x82"), "a?");       // cut sequence
  EXPECT_EQ(common::utf8ToCp1252("x\xF0\x9F\x98\x80y"), "x?y");  // emoji
  EXPECT_EQ(common::utf8ToCp1252("\xFFz"), "?z");
}
