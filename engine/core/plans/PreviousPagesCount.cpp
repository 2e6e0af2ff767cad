#include "engine/core/plans/PreviousPagesCount.h"

#include <string_view>

#include "engine/core/plans/PreviousDocumentPlan.h"
#include "engine/core/plans/PreviousDocumentRows.h"
#include "engine/core/plans/ReferenceColumns.h"
#include "engine/core/records/PreviousDocument.h"
#include "engine/core/records/Record.h"
#include "engine/core/records/Reference.h"
#include "engine/core/records/Unit.h"
#include "engine/runtime/Files.h"

namespace engine {

namespace {

using records::fieldOf;
using rt::isBlank;

// The previous documents as their printer lays them out: the archive sorted by
// key as the index step sorts it, one document per model in the index, each
// from a new page, its records taken through the printer's own page plan.
class PreviousPagesCount : private formrows::SectionRows {
 public:
  explicit PreviousPagesCount(const std::vector<std::string>& recs) : r_(recs) {}

  // Pages of the document whose first record is `first`.
  int document(std::size_t first) {
    header_ = &r_[first];
    pages_ = 1;
    previous::startDocument(*this);
    i_ = first + 1;
    if (i_ >= r_.size()) return pages_;
    last_ = i_;
    previous::planDocument(*this, *this);
    return pages_;
  }

  // The archive, read forward; past its end the last record stays current.
  const std::string& header() const { return *header_; }
  const std::string& rec() const { return r_[readable() ? i_ : last_]; }
  bool readable() const { return i_ < r_.size(); }
  bool ofDocument() const {
    return fieldOf(rec(), records::previous::DocumentKey) ==
           fieldOf(*header_, records::previous::DocumentKey);
  }
  void next() {
    ++i_;
    if (readable()) last_ = i_;
  }

  // Nothing is drawn: each block takes its rows, and the breaks count pages.
  void checkPageBreak(int limit) {
    if (breakPage(limit)) ++pages_;
  }
  void incomplete() {}
  void holder() { holderRows(); }
  void startUnitGroup() {}
  void unitsHeading() { unitsHeadingRows(); }
  // The unit line; its lists start anew.
  void unitRow() {
    row();
    lists_ = {};
  }
  void references() { lists_.addReferences(records::reference::filledCount(rec())); }
  void utilities() { lists_.addUtilities(records::utility::filledCount(rec())); }
  void referenceBlock();
  void addressRecord() {
    for (std::size_t i = 1; i <= records::address::Entries.count; ++i) {
      const std::string entry = records::entryOf(rec(), records::address::Entries, i);
      if (isBlank(entry)) break;
      if (formrows::addressEntryTakesRow(entry)) row();
    }
  }
  void unitSeparator() {}
  void endUnit() {}
  void commonPartsPageEnd() {}
  void commonPartsHeading() { SectionRows::commonPartsHeading(); }
  void commonPart(const std::string&) { row(); }
  void commonPartsEnd() {}
  void notes() { notesRows(previous::kPreviousNotesLines); }
  void notesMissing() {}
  void deeds() { deedsRows(); }
  void technician(const std::string&, bool) {}

 private:
  const std::vector<std::string>& r_;
  const std::string* header_ = nullptr;
  std::size_t i_ = 0, last_ = 0;
  int pages_ = 0;
  UnitLists lists_;
};

// A unit's two lists side by side and its address line, counted through the
// printer's walk.
void PreviousPagesCount::referenceBlock() {
  struct Steps {
    PreviousPagesCount& c;
    previous::ListPassDrop drop;
    void entry(bool, int, int row) { drop.entry(row); }
    void closeRows(bool) { drop.close(c); }
    void putOff() {}
    void address() { c.row(); }
    bool pageBreak() {
      c.checkPageBreak(c.rowLimit);
      return c.newPage;
    }
    void heading() { c.unitsHeadingRows(); }
  } steps{*this, {}};
  walkUnitLists(*this, lists_, kPreviousDocumentLists, steps);
}

}  // namespace

int previousDocumentPages(const std::vector<std::string>& recs, std::size_t first) {
  return PreviousPagesCount(recs).document(first);
}

}  // namespace engine
