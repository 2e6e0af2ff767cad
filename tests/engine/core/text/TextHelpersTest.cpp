// Number and text helpers, word wrap and check code: tables of cases.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/text/BlankSqueeze.h"
#include "engine/core/text/ExportedHelpers.h"
#include "engine/core/text/NumberOverDenominator.h"
#include "engine/core/text/TextRules.h"
#include "engine/core/text/WordWrap.h"

namespace {

template <std::size_t N>
void fill(char (&dst)[N], const std::string& src, char pad = ' ') {
  // The whole array is padded first, then at most N bytes of src are copied.
  std::memset(dst, pad, N);
  std::memcpy(dst, src.data(), std::min(src.size(), N));
}

template <std::size_t N>
std::string str(const char (&f)[N]) {
  return std::string(f, N);
}

std::string padTo(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

TEST(NumberFormat, NumberJustificationRightJustifiesAndBlanksLeadingZeros) {
  struct Case {
    std::string in;
    const char* len;
    std::string out;
  };
  // len is a two-digit count of bytes of in to read. All 20 bytes of out are rewritten: the number
  // is right-justified in the first len bytes, with blanks dropped and leading zeros blanked. An
  // all-zero value, a length of 00 or a length past the 20-byte field (99) leaves out blank.
  const Case cases[] = {
      {"000120", "06", "   120"},
      {"12 345", "06", " 12345"},
      {"00000000000000000000", "20", ""},
      {"", "06", ""},
      {"123", "00", ""},
      {"1 0 5", "05", "  105"},
      {"ABC", "99", ""},
  };
  for (const auto& c : cases) {
    char in[20], out[20];
    fill(in, c.in);
    std::memset(out, 'x', sizeof out);
    const char len[2] = {c.len[0], c.len[1]};
    engine::exported::rightJustifyNumber(in, out, len);
    EXPECT_EQ(str(out), padTo(c.out, 20)) << c.in << " / " << c.len;
  }
}

TEST(NumberFormat, NumberOverDenominatorBuildsNumberOverDenominator) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The nine bytes are a five-digit number and a four-digit denominator, each shown without
  // leading zeros in a 10-byte field that ends with the denominator: 00123 and 0045 give 123/45. A
  // zero denominator drops the slash, and a blank one keeps it.
  const Case cases[] = {
      {"001230045", "    123/45"},
      {"001230000", "  123     "},  // a zero denominator leaves the number
                                    // ending at byte 5
      {"000000012", "       /12"},
      {"000000000", "          "},
      {"00123    ", "      123/"},
      {"123450001", "   12345/1"},
      {"    70000", "    7     "},
  };
  for (const auto& c : cases) {
    char in[9], out[10];
    std::memcpy(in, c.in, 9);
    std::memset(out, 'x', sizeof out);
    engine::exported::numberOverDenominator(in, out);
    EXPECT_EQ(str(out), c.out) << c.in;
  }
}

struct TextCase {
  const char* length;
  std::string text;
  std::string result;  // compared over the whole area
};

// Runs `helper` (length field, text area of N bytes) over each case.
template <std::size_t N, class Helper>
void expectTextCases(Helper helper, std::initializer_list<TextCase> cases) {
  // The whole N-byte area is compared, so the bytes past the length must also match the case.
  for (const auto& c : cases) {
    char text[N];
    fill(text, c.text);
    const char len[3] = {c.length[0], c.length[1], c.length[2]};
    helper(len, text);
    EXPECT_EQ(str(text), padTo(c.result, N)) << c.length << " [" << c.text << "]";
  }
}

TEST(TextHelpers, BlankSqueezeSqueezesBlanksAndClearsTheRest) {
  const auto helper = [](const auto& len, auto& text) { engine::exported::squeezeBlanks(text, len); };
  // Only the first len bytes are squeezed: leading blanks go, runs of blanks become one, and the
  // rest of those bytes are cleared. With 010 only '  VIA   RO' is seen, giving VIA RO. A length
  // of 000, one over 400 or one that is not all digits leaves the text unchanged.
  expectTextCases<400>(helper, {
                                   {"014", "  VIA   ROMA  ", "VIA ROMA"},
                                   {"010", "  VIA   ROMA  ", "VIA RO"},
                                   {"003", "   ABC", ""},
                                   {"000", "  A  B", "  A  B"},
                                   {"401", "  A  B", "  A  B"},
                                   {"4A0", "  A  B", "  A  B"},
                                   {"400", std::string(400, ' '), ""},
                               });
}

TEST(TextHelpers, FieldNormalisationZeroFillsOneNumberAndKeepsBytesPastTheLength) {
  const auto helper = [](const auto& len, auto& text) { engine::exported::normaliseField(len, text); };
  // A single number within the length is right-justified and zero-filled. Two numbers are shifted
  // left with one blank between them, and letters or an all-blank field stay as they are. The
  // bytes past the length, such as -TAIL, are kept.
  expectTextCases<400>(helper, {
                                   {"005", "  12 ", "00012"},
                                   {"005", " 1 2 ", "1 2  "},
                                   {"005", "A12  ", "A12  "},
                                   {"004", "    XYZ", "    XYZ"},
                                   {"005", "  42 -TAIL", "00042-TAIL"},
                                   {"003", "1234", "1234"},
                                   {"000", " 7", " 7"},
                               });
}

TEST(TextHelpers, InitialCapitalsCapitalisesWords) {
  const auto helper = [](const auto& len, auto& text) { engine::exported::capitaliseWords(len, text); };
  // Only the first length bytes change, so 002 on ABCD gives AbCD; 801 exceeds the 800-byte area
  // and nothing changes. A letter after an apostrophe is lowered, as in D'angelo.
  expectTextCases<800>(helper, {
                                   {"012", "ROSSI MARIO ", "Rossi Mario "},
                                   {"009", "D'ANGELO ", "D'angelo "},
                                   {"006", " ROSSI", " rossi"},
                                   {"002", "ABCD", "AbCD"},
                                   {"801", "ABCD", "ABCD"},
                                   {"012", "NICOL\xC0 \xC8LIA", "Nicol\xE0 \xC8lia"},  // Windows-1252 accents
                               });
}

// The printers' zero rules differ only in how far they go: all of them are one rule.
TEST(TextRules, LeadingZerosBecomeBlanksAsFarAsEachRuleGoes) {
  struct Case {
    std::string out, expected;
  };
  // blankLeadingZeros stops at the first non-zero or blank and blanks at most the given limit, so
  // 0000 with 3 keeps the last zero; passing true lets it step over blanks. The ButLast form keeps
  // the last character, and zeroSuppressed right-justifies into the width, ignoring blanks, before
  // blanking zeros.
  const Case cases[] = {
      {engine::blankLeadingZeros("000120"), "   120"},
      {engine::blankLeadingZeros("0000"), "    "},
      {engine::blankLeadingZeros("0000", 3), "   0"},
      {engine::blankLeadingZeros(" 012"), " 012"},  // a blank stops it
      {engine::blankLeadingZeros(" 0 12", std::string::npos, true), "   12"},
      {engine::blankLeadingZerosButLast("000"), "  0"},
      {engine::blankLeadingZerosButLast("0070"), "  70"},
      {engine::blankLeadingZerosButLast(""), ""},
      {engine::zeroSuppressed("0 0 1", 5), "    1"},
      {engine::zeroSuppressed("12", 4), "  12"},
      {engine::zeroSuppressed("000", 3), "   "},
  };
  for (const auto& c : cases) EXPECT_EQ(c.out, c.expected);
}

TEST(TextRules, TestsDatesAndTheTextFormsOfTheHelpers) {
  // allDigits is false on empty text, while allChar holds on it because no byte differs.
  EXPECT_FALSE(engine::allDigits(""));
  EXPECT_FALSE(engine::allDigits("12 3"));
  EXPECT_TRUE(engine::allDigits("0123"));
  EXPECT_TRUE(engine::allChar("", '0'));
  EXPECT_FALSE(engine::allChar("0 0", '0'));
  // slashedDate accepts both the eight-digit and the six-digit form.
  EXPECT_EQ(engine::slashedDate("01022003"), "01/02/2003");
  EXPECT_EQ(engine::slashedDate("010203"), "01/02/03");
  // A short pair counts as blank-padded; the squeezed text keeps the text's size.
  EXPECT_EQ(engine::numberOverDenominator("0012"), "       12/");
  EXPECT_EQ(engine::squeezeBlanks("  A  B   C", 6), "A B       ");
  EXPECT_EQ(engine::squeezeBlanks(" A", 4), "A   ");
  EXPECT_EQ(engine::squeezeBlanks("   ", 2), "   ");
}

TEST(WordWrap, BreaksAtTheHighestBlankHyphenOrComma) {
  struct Case {
    const char* width;
    std::string text;
    std::vector<std::string> lines;
  };
  // A line breaks at the last blank, hyphen or comma within the first width+1 bytes, and the break
  // character is dropped; with none, the word is cut at the width. At width 3, 'A    B' breaks at
  // the blank at byte 4, which gives 'A  ' and leaves ' B'. Unused lines of the 20 come back
  // blank.
  const Case cases[] = {
      {"010", "ALPHA BRAVO DELTA", {"ALPHA", "BRAVO", "DELTA"}},
      {"004", "AB-CD,EF", {"AB", "CD", "EF"}},
      {"005", "ABCDEFGHIJK", {"ABCDE", "FGHIJ", "K"}},
      {"005", "ABCDE FGH", {"ABCDE", "FGH"}},
      {"005", "ABCDE", {"ABCDE"}},
      {"006", "AB  CD EF GH", {"AB  CD", "EF GH"}},
      {"003", "A    B", {"A  ", " B"}},
  };
  for (const auto& c : cases) {
    char text[4000];
    fill(text, c.text);
    engine::WrapRequest req;
    std::memcpy(req.width, c.width, 3);
    engine::WrappedLines out;
    // Filling with 'x' shows that all 20 lines of 200 bytes are rewritten.
    std::memset(&out, 'x', sizeof out);
    EXPECT_EQ(engine::wrapText(req, text, out), 0) << c.text;
    for (int i = 0; i < 20; ++i) {
      const std::string expected = i < int(c.lines.size()) ? c.lines[i] : "";
      EXPECT_EQ(str(out.line[i]), padTo(expected, 200)) << c.width << " [" << c.text << "] line " << i;
    }
  }
}

// The string form gives what the printers print: each line without its
// trailing blanks, up to the first blank line.
TEST(WordWrap, StringFormGivesTheLinesUpToTheFirstBlankOne) {
  struct Case {
    int width;
    std::string text;
    std::vector<std::string> lines;
    int result;
  };
  std::string many;
  for (int i = 0; i < 25; ++i) many += std::string(1, char('A' + i)) + " ";
  // Widths 0 and 201 lie outside 1 to 200 and return 1 with no lines. Twenty-five one-letter words
  // at width 1 keep 20 lines and return 1 for the overflow.
  const Case cases[] = {
      {10, "ALPHA BRAVO DELTA", {"ALPHA", "BRAVO", "DELTA"}, 0},
      {4, "AB-CD,EF", {"AB", "CD", "EF"}, 0},
      {5, "ABCDEFGHIJK", {"ABCDE", "FGHIJ", "K"}, 0},
      {3, "A    B", {"A", " B"}, 0},
      {3, "A       B", {"A"}, 0},  // the second line is all blank
      {10, "   ", {}, 0},
      {1,
       many,
       {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T"},
       1},
      {0, "SOME TEXT", {}, 1},
      {201, "SOME TEXT", {}, 1},
  };
  for (const auto& c : cases) {
    // Trailing blanks are dropped from each line and output stops at the first all-blank line, so
    // 'A       B' at width 3 gives only 'A'.
    const engine::WrappedText wrapped = engine::wrapText(c.text, c.width);
    EXPECT_EQ(wrapped.lines, c.lines) << c.width << " [" << c.text << "]";
    EXPECT_EQ(wrapped.result, c.result) << c.width << " [" << c.text << "]";
  }
  // Only the first 4000 bytes are wrapped: twenty full lines, the last ending "BC".
  const engine::WrappedText cut = engine::wrapText(std::string(3998, 'A') + "BCD", 200);
  EXPECT_EQ(cut.result, 0);
  ASSERT_EQ(cut.lines.size(), 20u);
  EXPECT_EQ(cut.lines[19], std::string(198, 'A') + "BC");
}

TEST(WordWrap, BlankTextLeavesLinesUntouchedAndLimitsAreReported) {
  char text[4000];
  fill(text, "");
  engine::WrapRequest req{{'0', '1', '0'}};
  engine::WrappedLines out;
  std::memset(&out, 'x', sizeof out);
  // An all-blank text writes no line, so the 'x' filling survives.
  engine::wrapText(req, text, out);
  EXPECT_EQ(std::string(out.line[0], 200), std::string(200, 'x'));
  EXPECT_EQ(std::string(out.line[19], 200), std::string(200, 'x'));

  // Width out of range: nothing changes.
  fill(text, "SOME TEXT");
  // '1 0' is not all digits and is refused like a width out of range.
  for (const char* w : {"000", "201", "1 0"}) {
    std::memcpy(req.width, w, 3);
    EXPECT_EQ(engine::wrapText(req, text, out), 1) << w;
    EXPECT_EQ(std::string(out.line[0], 200), std::string(200, 'x')) << w;
  }

  // 25 words of one letter at width 1: 20 lines kept, the overflow reported.
  std::string many;
  for (int i = 0; i < 25; ++i) many += std::string(1, char('A' + i)) + " ";
  fill(text, many);
  std::memcpy(req.width, "001", 3);
  EXPECT_EQ(engine::wrapText(req, text, out), 1);
  // T is the twentieth letter, the last word kept.
  EXPECT_EQ(out.line[19][0], 'T');
}

}  // namespace
