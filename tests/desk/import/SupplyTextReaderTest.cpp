/*
 * Tests the readers that take supply text apart: TextLineReader splits bytes or a file into lines
 * under two line-end rules, and the field helpers read columns, '|'-separated fields, integers,
 * decimals, day-month-year dates and Windows-1252 text out of a line. Each test feeds fixed inputs
 * and compares the results with expected values, so the tables state the rules the readers keep.
 * Among them, Ctrl-Z ends the text, a number that does not parse reads as zero, and an impossible
 * date gives no value. The decimal test runs under two C locales and two Qt default locales, then
 * restores both.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <clocale>
#include <string>
#include <vector>

#include "desk/core/import/SupplyTextReader.h"

namespace pelorin {
namespace {

using Lines = std::vector<std::string>;
using Ends = TextLineReader::LineEnds;

// Drains a reader opened on an in-memory buffer, collecting every line next() yields until it
// returns false, so each table case can be read once under each line-end rule.
Lines readAll(const QByteArray& bytes, Ends ends) {
  TextLineReader reader(ends);
  reader.openBuffer(bytes);
  Lines lines;
  std::string line;
  while (reader.next(line)) lines.push_back(line);
  return lines;
}

TEST(TextLineReader, LineEndsAsTheOfficeFilesHaveThem) {
  struct Case {
    const char* name;
    QByteArray bytes;
    Lines carriageReturn;  // lone LF stays in the line
    Lines orLineFeed;      // lone LF ends the line
  };
  // Each case is read under both rules. For example, "a\r\n\nb" gives "a","\nb" when only CR ends
  // a line, because the LF right after the CR is taken as part of that line end and the second LF
  // stays in the text. When LF also ends a line, the same bytes give "a","","b".
  const Case cases[] = {
      {"empty file", "", {}, {}},
      {"no final line end", "a|b", {"a|b"}, {"a|b"}},
      {"CRLF at the end gives no empty line", "a\r\nb\r\n", {"a", "b"}, {"a", "b"}},
      {"lone CR ends a line", "a\rb\r", {"a", "b"}, {"a", "b"}},
      {"one extra line end is an empty line", "a\r\n\r\n", {"a", ""}, {"a", ""}},
      {"lone LF", "a\nb\n", {"a\nb\n"}, {"a", "b"}},
      {"LF after CR belongs to it, only one", "a\r\n\nb", {"a", "\nb"}, {"a", "", "b"}},
      {"Ctrl-Z ends the text", "a\r\nb\x1a\r\nc\r\n", {"a", "b"}, {"a", "b"}},
      {"Ctrl-Z right after a line end", "a\r\n\x1a", {"a"}, {"a"}},
      {"Windows-1252 bytes pass unchanged", "\x92\xD2\r\n", {"\x92\xD2"}, {"\x92\xD2"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readAll(c.bytes, Ends::CarriageReturn), c.carriageReturn) << c.name;
    EXPECT_EQ(readAll(c.bytes, Ends::CarriageReturnOrLineFeed), c.orLineFeed) << c.name;
  }
}

// A 200,000-character line ended by CR LF, followed by an unterminated "short", must come back
// whole and as exactly two lines, with the CR and LF still counted as one end.
TEST(TextLineReader, LinesLongerThanTheReadBufferFromAFile) {
  const std::string longLine(200000, 'x');
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("long-line.txt"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write((longLine + "\r").c_str());
  file.write("\nshort");
  file.close();
  TextLineReader reader(Ends::CarriageReturn);
  ASSERT_TRUE(reader.openFile(path));
  std::string line;
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(line, longLine);
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(line, "short");
  EXPECT_FALSE(reader.next(line));
  // Reaching the end of the file is not a failure.
  EXPECT_FALSE(reader.failed());
  QFile::remove(path);
  // With the file removed, opening the same path reports failure.
  EXPECT_FALSE(TextLineReader(Ends::CarriageReturn).openFile(path));
}

// Positions are 1-based and inclusive: (2, 4) on "abcdef" is "bcd". A range running past the end
// is cut short ("ef"), and one starting past the end gives an empty text.
TEST(SupplyFields, ColumnsPastTheEndGiveAShortText) {
  EXPECT_EQ(columns("abcdef", 2, 4), "bcd");
  EXPECT_EQ(columns("abcdef", 5, 10), "ef");
  EXPECT_EQ(columns("abc", 5, 10), "");
  EXPECT_EQ(columns("", 1, 1), "");
}

TEST(SupplyFields, NextFieldTakesFromTheLeft) {
  // Each call removes one field and its '|' from the front of the view. Once the view is empty,
  // further calls keep returning empty fields.
  std::string_view line = "a||c ";
  EXPECT_EQ(nextField(line), "a");
  EXPECT_EQ(nextField(line), "");
  EXPECT_EQ(nextField(line), "c ");  // untrimmed
  EXPECT_EQ(nextField(line), "");    // missing fields are empty
  EXPECT_TRUE(line.empty());
}

// Leading spaces and a sign are accepted. Trailing text, a decimal point, or a value outside the
// 32-bit int range all yield 0, the same value an empty field gives.
TEST(SupplyFields, IntegersThatDoNotParseAreZero) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"", 0},
      {"42", 42},
      {"  42", 42},
      {"-7", -7},
      {"+7", 7},
      {"42 ", 0},
      {"4 2", 0},
      {"x", 0},
      {"-", 0},
      {"1.5", 0},
      {"0012", 12},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", 0},
      {"99999999999999999999", 0},
  };
  for (const auto& c : cases) {
    std::string_view line = c.text;
    EXPECT_EQ(nextFieldInt(line), c.value) << '"' << c.text << '"';
  }
}

// Either ',' or '.' is the decimal mark, and surrounding spaces are allowed (" -3,25 "). A text
// with both marks, two commas, an inner space, or an overflowing exponent such as 1e999 yields 0.
TEST(SupplyFields, NumbersTakeACommaOrAPointWhateverTheLocale) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"12,5", 12.5},   {"12.5", 12.5},   {" -3,25 ", -3.25}, {"1,5E2", 150.0}, {"1e-2", 0.01},
      {",5", 0.5},      {".5", 0.5},      {"7", 7.0},         {"7,", 7.0},      {"", 0.0},
      {"1.234,5", 0.0}, {"1,234.5", 0.0}, {"1,2,3", 0.0},     {"12 5", 0.0},    {"abc", 0.0},
      {",", 0.0},       {"1e", 0.0},      {"1e999", 0.0},
  };
  // The reading must not depend on the C or the Qt locale of the process.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  // Every case is checked under each pairing of C locale and Qt default locale, four in all. If
  // it_IT.UTF-8 is not installed, setlocale fails and the previous C locale stays in place.
  for (const char* cLocale : {"C", "it_IT.UTF-8"}) {
    std::setlocale(LC_ALL, cLocale);
    for (const QLocale& qtLocale : {QLocale::c(), QLocale(QLocale::Italian, QLocale::Italy)}) {
      QLocale::setDefault(qtLocale);
      for (const auto& c : cases) {
        std::string_view line = c.text;
        EXPECT_DOUBLE_EQ(nextFieldFloat(line), c.value)
            << '"' << c.text << "\" in " << cLocale << '/' << qtLocale.name().toStdString();
      }
    }
  }
  // The Qt default goes back to the system locale rather than to whatever it was before the test;
  // the C locale goes back to the saved name.
  QLocale::setDefault(QLocale::system());
  std::setlocale(LC_ALL, before.c_str());
}

// Day and month come from the first four characters and the year from at most the next four, so
// trailing text is ignored and "0101202" is year 202. The day must exist in that month: 29 Feb
// 2023 and 31 Apr are rejected, and so are year 0000 and non-digits.
TEST(SupplyFields, DatesDayMonthYear) {
  EXPECT_EQ(parseDateDMY("15022023"), QDate(2023, 2, 15));
  EXPECT_EQ(parseDateDMY("29022024"), QDate(2024, 2, 29));
  EXPECT_EQ(parseDateDMY("0101202"), QDate(202, 1, 1));  // a short year is still a year
  EXPECT_EQ(parseDateDMY(" 1012023"), QDate(2023, 1, 1));
  EXPECT_EQ(parseDateDMY("15022023XYZ"), QDate(2023, 2, 15));
  for (const char* bad : {"", "29022023", "31042023", "00012023", "15132023", "1502", "AB022023", "1502ABCD",
                          "152 2023", "15020000"})
    EXPECT_FALSE(parseDateDMY(bad).has_value()) << '"' << bad << '"';
}

// Bytes 0x80–0x9F follow Windows-1252 rather than Latin-1, so 0x92 becomes a right single
// quotation mark and 0x80 the euro sign.
TEST(SupplyFields, TextsAreWindows1252) {
  EXPECT_EQ(fromCp1252("NICOL\xD2"), QStringLiteral("NICOLÒ"));
  EXPECT_EQ(fromCp1252("DELL\x92"
                       "ARCO"),
            QStringLiteral("DELL’ARCO"));  // not Latin-1
  EXPECT_EQ(fromCp1252("\x80"), QStringLiteral("€"));
}

}  // namespace
}  // namespace pelorin
