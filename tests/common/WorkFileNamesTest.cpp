/*
 * Checks which codes may become part of a work file's name, and which document codes the maker
 * accepts: letters, digits and, for the maker, blanks.
 */
#include "common/WorkFileNames.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using namespace std::string_view_literals;

TEST(WorkFileNames, OnlySafeCodesMayNameFiles) {
  for (std::string_view ok : {"001", "A1B", "ZZZ"}) EXPECT_TRUE(common::isSafeNamePart(ok)) << ok;
  // The literals are split after \0 and \x01 so that the next character starts a new string
  // instead of joining the escape.
  for (std::string_view bad : {""sv, "../"sv, "a/b"sv, "a\\b"sv, "1.2"sv,
                               "1\0"
                               "2"sv,
                               "1\n2"sv})
    EXPECT_FALSE(common::isSafeNamePart(bad));
}

TEST(WorkFileNames, TheMakerTakesCodesOfLettersDigitsAndBlanks) {
  for (const char* ok : {"123", "aB ", "   "}) EXPECT_TRUE(common::isPlainDocumentCode(ok)) << ok;
  for (const char* bad : {"../", "a/b", "a.b",
                          "\x01"
                          "AB",
                          "\xC0"
                          "BC",
                          "A\\B"})
    EXPECT_FALSE(common::isPlainDocumentCode(bad)) << bad;
}

}  // namespace
