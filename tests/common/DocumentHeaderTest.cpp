/*
 * Checks how a document's header record is cut from a file's first bytes and read field by field.
 * The record ends at the first line break, and any field running past its end reads as blanks.
 */
#include "common/DocumentHeader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace common;

TEST(DocumentHeader, FirstLineGivesCodeAndKind) {
  struct Case {
    std::string firstBytes;
    std::string code;
    char kind;
  } cases[] = {
      {"0123" + std::string(21, ' ') + "NC " + std::string(57, ' ') + "001", "123", 'A'},
      {"0ABC" + std::string(21, ' ') + "AFF" + std::string(57, ' ') + "000", "ABC", 'A'},
      {"0ABC" + std::string(21, ' ') + "AFF" + std::string(57, ' ') + "001", "ABC", 'V'},
      {"0X1Y" + std::string(21, ' ') + "VAR" + std::string(57, ' ') + "000", "X1Y", 'V'},
      {"0AB\r\n" + std::string(30, 'N'), "AB ", 'V'},  // a short record reads as blanks
      {"0NC1" + std::string(21, ' ') + "AFF\n" + std::string(100, '0'), "NC1", 'V'},  // next line is not read
  };
  // Each case reads code and kind from the record cut from its own bytes. Here AFF gives 'A' with
  // 000 at the end, but 'V' with 001 or with nothing there.
  for (const auto& c : cases) {
    const std::string_view header = headerRecord(c.firstBytes);
    EXPECT_EQ(fieldOf(header, documentheader::DocumentCode), c.code) << c.firstBytes;
    EXPECT_EQ(documentKind(header), c.kind) << c.firstBytes;
  }
}

TEST(DocumentHeader, FieldsPastAShortRecordReadAsBlanks) {
  // The record is 99 bytes long and ModelCount starts at byte 97, so its third byte falls past the
  // end.
  const std::string header = std::string(97, ' ') + "00";
  EXPECT_EQ(fieldOf(header, documentheader::ModelCount), "00 ");
  EXPECT_EQ(fieldOf(header, documentheader::TitleFlag), " ");
  EXPECT_EQ(fieldOf(header, documentheader::Municipality), "     ");
}

}  // namespace
