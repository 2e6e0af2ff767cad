// A unit's rows below its line: the walk over its two lists, which both
// printers draw through and both page counters count through, and its further
// addresses.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "engine/core/plans/ReferenceColumns.h"
#include "engine/core/plans/SectionRows.h"

namespace {

using engine::UnitLists;
using engine::formrows::SectionRows;

// Writes what the walk draws: "r1-34" references 1 to 34, "u1-9" utilities,
// "|" a closing line, "P" a new page, "H" the units heading, "A" the address line.
class PassLog {
 public:
  explicit PassLog(SectionRows& rows) : rows_(rows) {}

  // The walk's steps, taking the rows the printers take.
  void entry(bool reference, int k, int) { list(reference ? 'r' : 'u', k + 1); }
  void closeRows(bool addressFollows) {
    if (!addressFollows) put("|");
  }
  void putOff() { put("|"); }
  void address() {
    put("A");
    rows_.row();
  }
  bool pageBreak() {
    if (rows_.breakPage(rows_.rowLimit)) put("P");
    return rows_.newPage;
  }
  void heading() {
    put("H");
    rows_.unitsTitle();
    rows_.unitsHeadingEnd();
  }

  std::string text() {
    close();
    return log_;
  }

 private:
  void list(char column, int n) {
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
    log_ += (log_.empty() ? "" : " ") + std::string(1, column_) + std::to_string(first_) +
            (last_ > first_ ? "-" + std::to_string(last_) : "");
    column_ = 0;
  }
  void put(const char* token) {
    close();
    log_ += log_.empty() ? token : std::string(" ") + token;
  }

  SectionRows& rows_;
  std::string log_;
  char column_ = 0;
  int first_ = 0, last_ = 0;
};

// The lists of a unit of `references` and `utilities` entries, each with its
// record read when it has entries.
UnitLists listed(int references, int utilities) {
  return {references, utilities, references > 0 ? 1 : 0, utilities > 0 ? 1 : 0};
}

struct Case {
  const char* what;
  int rowsUsed;
  UnitLists lists;
  const char* drawn;
  int rowsAfter;
};

void expectWalks(const engine::UnitListRules& rules, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SectionRows rows;
    rows.rowsUsed = c.rowsUsed;
    rows.rowLimit = engine::formrows::kUnitLimit;
    PassLog log(rows);
    engine::walkUnitLists(rows, c.lists, rules, log);
    EXPECT_EQ(log.text(), c.drawn);
    EXPECT_EQ(rows.rowsUsed, c.rowsAfter);
  }
}

TEST(UnitListWalk, PreviousDocumentsPlaceEachEntryOnceAndTheAddressLineOnce) {
  expectWalks(engine::kPreviousDocumentLists,
              {
                  {"a long reference column", 10, listed(50, 0), "r1-34 | P H r35-50 A", 4 + 17 + 1},
                  {"both columns fit", 10, listed(10, 5), "r1-10 u1-5 A", 10 + 10 + 1},
                  {"both columns fill the page", 41, listed(2, 2), "r1-2 u1-2 | P A", 1},
                  {"the utilities end on the first page", 10, listed(50, 9), "r1-34 u1-9 | P H A r35-50 |",
                   4 + 1 + 17},
                  {"the listing starts on a full page", 43, listed(3, 0), "| P H r1-3 A", 4 + 3 + 1},
                  {"one column fills the page", 40, listed(3, 0), "r1-3 | P H A", 4 + 1},
                  {"a single utility is not listed", 10, listed(0, 1), "A", 11},
              });
}

// A one-entry list that starts on a full page prints at its foot, one row past
// the limit, whatever the other list; what follows depends on the other.
TEST(UnitListWalk, PreviousDocumentsPrintAOneEntryListAtTheFootOfAFullPage) {
  expectWalks(
      engine::kPreviousDocumentLists,
      {
          {"no utility record", 43, listed(1, 0), "r1 | P H A", 4 + 1},
          // Both lists read as ended: the new page gets no heading.
          {"a utility record of empty entries", 43, UnitLists{1, 0, 1, 1}, "r1 | P A", 1},
          {"a long utility list", 43, listed(1, 5), "r1 | P H A u1-5 |", 4 + 1 + 5},
          {"a single utility beside a long reference list", 43, listed(5, 1), "u1 | P H A r1-5 |", 4 + 1 + 5},
      });
}

// The same walk under the unified form's rules: a lone utility is listed, and
// the address row waits for both lists.
TEST(UnitListWalk, UnifiedFormListsTakeTheSameWalkWithTheirOwnRules) {
  expectWalks(
      engine::kUnifiedFormLists,
      {
          {"the utilities end on the first page", 10, listed(50, 9), "r1-34 u1-9 | P H r35-50 A", 4 + 17 + 1},
          {"a single utility is listed", 10, listed(0, 1), "u1 A", 12},
          {"both columns fill the page", 41, listed(2, 2), "r1-2 u1-2 | P A", 1},
          {"a one-row list prints at the foot of a full page", 43, listed(1, 0), "r1 | P H A", 4 + 1},
          {"the listing starts on a full page", 43, listed(3, 0), "| P H r1-3 A", 4 + 3 + 1},
      });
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
