#include "engine/core/UnifiedFormPages.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/core/ModelWalk.h"
#include "engine/core/ReferenceColumns.h"
#include "engine/core/UnifiedFormRows.h"
#include "engine/core/records/Notes.h"
#include "engine/core/records/Record.h"
#include "engine/core/records/Reference.h"
#include "engine/core/records/Unit.h"

namespace engine {

namespace {

using records::fieldOf;
using rt::isBlank;

// The unified form as its printer lays it out: the total must be the pages
// the printer prints, so the limits and row counts are the printer's own (line
// budgets of their own made "di N" fall short on long lists and nearly full
// pages).
using namespace formrows;

struct FormRows {
  int rows = 0;
  int pages = 1;  // the model's first page
  bool holdersStrip = false;
  bool unitsHeading = false;

  // True when a page was opened.
  bool checkPageBreak(int limit) {
    if (rows < limit) return false;
    ++pages;
    rows = 0;
    holdersStrip = unitsHeading = false;
    return true;
  }
  void unitsHeadingRows() {
    if (unitsHeading) return;
    unitsHeading = true;
    rows += kUnitsHeadingRows;
  }
};

// A unit's two lists side by side and its address row, counted through the
// printer's walk. `addressRow`: the address row takes a row (a variation's
// blank address is left out).
void unitListRows(FormRows& f, int nL, int nR, bool addressRow) {
  struct Steps {
    FormRows& f;
    bool addressRow;
    bool pass(int n, int& next, int& grant, bool) {
      const auto p = unitListPass(n, next, f.rows, kUnitLimit);
      if (!p) return false;
      grant = p->grant;
      return p->putOff;
    }
    void addRows(int rows) { f.rows += rows; }
    bool pageHasRoom() const { return f.rows < kUnitLimit; }
    void closeRows(bool) {}
    void address() {
      if (addressRow) f.rows += kLineRows;
    }
    bool pageBreak() { return f.checkPageBreak(kUnitLimit); }
    void heading() { f.unitsHeadingRows(); }
    void brokenWithoutHeading() {}
  } steps{f, addressRow};
  bool addressShown = false;
  if (nL == 0 && nR == 0) return steps.address();
  int iL = nL > 0 ? 1 : 0, iR = nR > 0 ? 1 : 0;
  walkUnitLists(nL, nR, iL, iR, addressShown, steps);
}

bool blankUnitAddress(const std::string& record) {
  return isBlank(records::unit::addressText(fieldOf(record, records::unit::Address)));
}

// Lines of a further-addresses record: entries up to the first empty one,
// less those whose printed line would be blank.
int furtherAddressLines(const std::string& record) {
  int lines = 0;
  for (std::size_t k = 1; k <= records::address::Entries.count; ++k) {
    const std::string entry = records::entryOf(record, records::address::Entries, k);
    if (isBlank(entry)) break;
    if (addressEntryTakesRow(entry)) ++lines;
  }
  return lines;
}

class FormCounter {
 public:
  FormCounter(DocumentReader& r, char kind) : r_(r), kind_(kind) {}
  // The pages, or -1 when a read stopped the count (stop() says how).
  int pages();
  FormPageCount::Stop stop() const { return stop_; }

 private:
  bool read() {
    if (r_.readNext() == rt::status::Ok) return true;
    stop_ = FormPageCount::Stop::ReadFailed;
    return false;
  }
  // A read inside a unit's records: the end of the file means missing data.
  bool readInGroup() {
    if (r_.readNext() == rt::status::Ok) return true;
    stop_ = r_.atEnd() ? FormPageCount::Stop::Incomplete : FormPageCount::Stop::ReadFailed;
    return false;
  }
  bool units();
  bool commonParts();

  DocumentReader& r_;
  char kind_;
  FormRows f_;
  FormPageCount::Stop stop_ = FormPageCount::Stop::None;
};

// Units, one group per unit: the heading when the page lacks it, the unit line,
// the lists, the address row and the further addresses. With no unit the
// printer still closes an empty block (its blank address row).
bool FormCounter::units() {
  for (;;) {
    int nL = 0, nR = 0;
    bool addressRow = kind_ != 'V';
    if (r_.type() == records::recordtype::Unit) {
      const std::string key(r_.partKey());
      f_.checkPageBreak(kUnitLimit);
      f_.unitsHeadingRows();
      while (r_.partKey() == key && (r_.type() == records::recordtype::Unit || r_.type() == records::recordtype::UnitReferences || r_.type() == records::recordtype::UnitUtilities)) {
        if (r_.type() == records::recordtype::Unit) {
          f_.rows += kLineRows;  // the unit line; its lists start anew
          nL = nR = 0;
          addressRow = kind_ != 'V' || !blankUnitAddress(r_.record());
        } else if (r_.type() == records::recordtype::UnitReferences) {
          nL += records::reference::filledCount(r_.record());
        } else {
          nR += records::utility::filledCount(r_.record());
        }
        if (!readInGroup()) return false;
      }
    }
    unitListRows(f_, nL, nR, addressRow);
    if (r_.type() == records::recordtype::UnitAddresses) {
      f_.rows += furtherAddressLines(r_.record());
      if (!readInGroup()) return false;
    }
    if (r_.type() != records::recordtype::Unit) return true;
  }
}

// Common parts, entry by entry; the first empty entry, or a record whose first
// entry's reference is blank, ends the section.
bool FormCounter::commonParts() {
  bool heading = false;
  while (r_.type() == records::recordtype::CommonParts) {
    if (isBlank(fieldOf(r_.record(), records::commonpart::Head))) return true;
    for (int e = 0; e < 7; ++e) {
      // A full page breaks before the entry is looked at.
      if (f_.checkPageBreak(kCommonPartLimit)) heading = false;
      if (records::commonpart::isEmpty(records::entryOf(r_.record(), records::commonpart::Entries, e + 1))) return true;
      if (!heading) {
        heading = true;
        f_.rows += kCommonPartsHeadingRows;
      }
      f_.rows += kLineRows;
    }
    if (!read()) return false;
  }
  return true;
}

int FormCounter::pages() {
  f_.rows = frontBlockRows(kind_);
  if (!read()) return -1;
  while (r_.type() == records::recordtype::Holder) {
    f_.checkPageBreak(kHolderLimit);
    if (!f_.holdersStrip) {
      f_.holdersStrip = true;
      f_.rows += kHoldersStripRows;
    }
    f_.rows += kHolderRows;
    if (!read()) return -1;
  }
  if (!units() || !commonParts()) return -1;
  // Records of no section (common parts after the section's end among them)
  // are passed over up to the notes.
  while (r_.type() != records::recordtype::Notes && r_.type() != records::recordtype::Header &&
         !opensFormGroup(r_.type())) {
    if (!read()) return -1;
  }
  if (r_.type() == records::recordtype::Notes) {
    f_.checkPageBreak(kNotesLimit);
    f_.rows += kNotesRows;
    const std::string deeds = fieldOf(r_.record(), records::notes::DeedsHead);
    if (!isBlank(deeds) && deeds != "000") {
      f_.checkPageBreak(kDeedsLimit);
      f_.rows += kDeedsRows;
    }
  }
  f_.checkPageBreak(kDeclarationsLimit);
  f_.rows += kDeclarationsRows;
  f_.checkPageBreak(kOfficeBoxLimit);
  return f_.pages;
}

}  // namespace

FormPageCount unifiedFormPages(DocumentReader& r, char kind) {
  FormCounter counter(r, kind);
  const int pages = counter.pages();
  return {pages < 0 ? 0 : pages, counter.stop()};
}

}  // namespace engine
