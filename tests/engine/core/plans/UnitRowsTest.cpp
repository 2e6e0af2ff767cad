// The reference passes of the previous documents' page plan, which the printer
// and the page counter both run: what goes on which page for the listings the
// layout describes.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/plans/PreviousDocumentRows.h"

namespace {

using engine::formrows::SectionRows;

// Writes what the passes draw: "r1-34" references 1 to 34, "u1-9" utilities,
// "|" a closing line, "P" a new page, "H" the units heading, "A" the address line.
class PassLog {
 public:
  explicit PassLog(SectionRows& rows) : rows_(rows) {}
  void checkPageBreak(int limit) {
    if (rows_.breakPage(limit)) put("P");
  }
  void pageOpened() {
    put("H");
    rows_.unitsTitle();
    rows_.unitsHeadingEnd();
  }
  void reference(int k, int) { entry('r', k + 1); }
  void utility(int k, int) { entry('u', k + 1); }
  void openFrame() {}
  void closeFrame() {}
  void addressLine() { put("A"); }
  void closingLine() { put("|"); }
  std::string text() {
    close();
    return log_;
  }

 private:
  void entry(char column, int n) {
    if (column == column_ && n == last_ + 1) {
      last_ = n;
      return;
    }
    close();
    column_ = column;
    first_ = last_ = n;
  }
  void close() {
    if (!column_) return;
    put(std::string(1, column_) + std::to_string(first_) +
        (last_ > first_ ? "-" + std::to_string(last_) : ""));
    column_ = 0;
  }
  void put(const std::string& token) {
    if (token.size() == 1 && token != "r" && token != "u") close();
    log_ += log_.empty() ? token : " " + token;
  }

  SectionRows& rows_;
  std::string log_;
  char column_ = 0;
  int first_ = 0, last_ = 0;
};

TEST(UnitListWalk, ReferencePassesPlaceEachEntryOnceAndTheAddressLineOnce) {
  struct Case {
    const char* what;
    int rowsUsed, references, utilities;
    const char* drawn;
    int rowsAfter;
  };
  const Case cases[] = {
      {"a long reference column", 10, 50, 0, "r1-34 | P H r35-50 A", 4 + 17 + 1},
      {"both columns fit", 10, 10, 5, "r1-10 u1-5 A", 10 + 10 + 1},
      {"both columns fill the page", 41, 2, 2, "r1-2 u1-2 | P A", 1},
      {"the utilities end on the first page", 10, 50, 9, "r1-34 u1-9 | P H A r35-50 |", 4 + 1 + 17},
      {"the listing starts on a full page", 43, 3, 0, "| P H r1-3 A", 4 + 3 + 1},
      {"one column fills the page", 40, 3, 0, "r1-3 | P H A", 4 + 1},
      {"a one-row list prints at the foot of a full page", 43, 1, 0, "r1 | P H A", 4 + 1},
      {"a single utility is not listed", 10, 0, 1, "A", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SectionRows rows;
    rows.rowsUsed = c.rowsUsed;
    rows.rowLimit = engine::formrows::kUnitLimit;
    PassLog log(rows);
    engine::previous::referencePasses(rows, log, c.references, c.utilities, c.references > 0 ? 1 : 0,
                                      c.utilities > 0 ? 1 : 0);
    EXPECT_EQ(log.text(), c.drawn);
    EXPECT_EQ(rows.rowsUsed, c.rowsAfter);
  }
}

// The same walk under the unified form's rules: a lone utility is listed, and
// the address row waits for both lists.
TEST(UnitListWalk, UnifiedFormListsTakeTheSameWalkWithTheirOwnRules) {
  struct Steps {
    SectionRows& rows;
    PassLog& log;
    void entry(bool reference, int k, int) {
      if (reference)
        log.reference(k, 0);
      else
        log.utility(k, 0);
    }
    void closeRows(bool addressFollows) {
      if (!addressFollows) log.closingLine();
    }
    void putOff() { log.closingLine(); }
    void address() {
      log.addressLine();
      rows.row();
    }
    bool pageBreak() {
      log.checkPageBreak(rows.rowLimit);
      return rows.newPage;
    }
    void heading() { log.pageOpened(); }
  };
  struct Case {
    const char* what;
    int rowsUsed, references, utilities;
    const char* drawn;
    int rowsAfter;
  };
  const Case cases[] = {
      {"the utilities end on the first page", 10, 50, 9, "r1-34 u1-9 | P H r35-50 A", 4 + 17 + 1},
      {"a single utility is listed", 10, 0, 1, "u1 A", 12},
      {"both columns fill the page", 41, 2, 2, "r1-2 u1-2 | P A", 1},
      {"a one-row list prints at the foot of a full page", 43, 1, 0, "r1 | P H A", 4 + 1},
      {"the listing starts on a full page", 43, 3, 0, "| P H r1-3 A", 4 + 3 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SectionRows rows;
    rows.rowsUsed = c.rowsUsed;
    rows.rowLimit = engine::formrows::kUnitLimit;
    PassLog log(rows);
    Steps steps{rows, log};
    engine::walkUnitLists(
        rows, engine::UnitLists{c.references, c.utilities, c.references > 0 ? 1 : 0, c.utilities > 0 ? 1 : 0},
        engine::kUnifiedFormLists, steps);
    EXPECT_EQ(log.text(), c.drawn);
    EXPECT_EQ(rows.rowsUsed, c.rowsAfter);
  }
}

// An entry of a unit's further addresses: street (50) and three numbers (6 each).
TEST(FurtherAddressRows, AnEntryTakesARowOnlyWhenItsTextIsNotBlank) {
  struct Case {
    std::string street, numbers;
    bool row;
  };
  const Case cases[] = {
      {"VIA ROMA", "", true},
      {"", "000012", true},
      {"", std::string(18, '0'), false},  // zeros edited away
      {"", "  0 12", true},               // not all digits: as it stands
      {"  VIA ROMA", "000000", false},    // the street stops at its first double blank
      {"#1234567", "", false},            // prefix only
      {"#1234567VIA ROMA", "", true},
      {"*12345", "", false},
      {"*12345VIA ROMA", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.street + "|" + c.numbers);
    const std::string entry = (c.street + std::string(50, ' ')).substr(0, 50) + c.numbers;
    EXPECT_EQ(engine::formrows::addressEntryTakesRow(entry), c.row);
  }
}

}  // namespace
