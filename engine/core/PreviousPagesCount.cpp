/*
 * Counts the pages one previous document prints by running the inherited row plan of
 * PreviousDocumentRows over its records without drawing anything: the drawing hooks are empty, and
 * checkPageBreak adds a page whenever breakPage reports one. previousDocumentPages builds a
 * counter over a record vector that it only borrows. document() walks from the header through
 * holders, units with their reference and utility counts, unit addresses, common parts and notes.
 * Each section stops at a record with another document key.
 */
#include "engine/core/PreviousPagesCount.h"

#include <string_view>

#include "engine/core/PreviousDocumentRows.h"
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
// from a new page, its rows counted through the printer's own page plan.
class PreviousPagesCount : private previous::PreviousDocumentRows {
 public:
  explicit PreviousPagesCount(const std::vector<std::string>& recs) : r_(recs) {}

  // Pages of the document whose first record is `first`.
  int document(std::size_t first) {
    // Every document has at least its first page, so a header that is the last record counts 1.
    header_ = &r_[first];
    pages_ = 1;
    startDocument();
    i_ = first + 1;
    if (i_ >= r_.size()) return pages_;
    last_ = i_;
    body();
    return pages_;
  }

  // The reference passes draw nothing here; only their page breaks count.
  void checkPageBreak(int limit) {
    // breakPage decides whether the rows have reached the limit; only a break it reports adds a
    // page.
    if (breakPage(limit)) ++pages_;
  }
  void pageOpened() { unitsHeading(); }
  void reference(int, int) {}
  void utility(int, int) {}
  void openFrame() {}
  void closeFrame() {}
  void addressLine() {}
  void closingLine() {}

 private:
  bool readable() const { return i_ < r_.size(); }
  // Past the end, reads fall back to the last readable record, so type() and ofDocument() never
  // index beyond the vector; the readable() checks in each loop are what end it.
  const std::string& rec() const { return r_[readable() ? i_ : last_]; }
  char type() const { return rec()[records::frame::Type.offset]; }
  bool ofDocument() const {
    return fieldOf(rec(), records::previous::DocumentKey) == fieldOf(*header_, records::previous::DocumentKey);
  }
  void next() {
    ++i_;
    if (readable()) last_ = i_;
  }
  void unitsHeading() {
    if (unitsHeadingDone) return;
    unitsTitle();
    unitsHeadingEnd();
  }
  void addressRecord() {
    for (std::size_t i = 1; i <= records::address::Entries.count; ++i) {
      const std::string entry = records::entryOf(rec(), records::address::Entries, i);
      if (isBlank(entry)) break;
      if (previous::addressEntryTakesRow(entry)) row();
    }
  }

  void body() {
    namespace recordtype = records::recordtype;
    while (type() == recordtype::Holder && readable() && ofDocument()) {
      checkPageBreak(previous::kHoldersLimit);
      if (!holdersHeadingDone) holdersTitle();
      holderBlock();
      next();
    }
    afterHolders();
    if (!readable()) return;

    for (;;) {
      int nRef = 0, nUtil = 0;
      bool refRead = false, utilRead = false;
      if (type() == recordtype::Unit) {
        checkPageBreak(previous::kUnitsLimit);
        unitsHeading();
      }
      if (type() == recordtype::Unit && readable() && ofDocument()) {
        const std::string partKey = fieldOf(rec(), records::frame::PartKey);
        // A Unit record resets both counts, so only the last unit under a part key reaches the
        // reference passes: Unit, three references, Unit, two references gives nRef 2.
        while (readable() && fieldOf(rec(), records::frame::PartKey) == partKey &&
               (type() == recordtype::Unit || type() == recordtype::UnitReferences ||
                type() == recordtype::UnitUtilities)) {
          if (type() == recordtype::Unit) {
            row();
            nRef = nUtil = 0;
            refRead = utilRead = false;
          } else if (type() == recordtype::UnitReferences) {
            nRef += records::reference::filledCount(rec());
            refRead = true;
          } else {
            nUtil += records::utility::filledCount(rec());
            utilRead = true;
          }
          next();
        }
      }
      if (ofDocument()) {
        // Running out of records inside the document ends the count before the reference passes.
        if (!readable()) return;
        previous::referencePasses(*this, *this, nRef, nUtil, refRead ? 1 : 0, utilRead ? 1 : 0);
      }
      if (type() == recordtype::UnitAddresses && ofDocument()) {
        addressRecord();
        next();
      }
      // Only another unit of the same document starts a new round.
      if (!(type() == recordtype::Unit && readable() && ofDocument())) break;
    }

    bool ended = false;
    int entry = 0;
    const int entries = static_cast<int>(records::commonpart::Entries.count);
    while (type() == recordtype::CommonParts && readable() && !ended && ofDocument()) {
      if (isBlank(fieldOf(rec(), records::commonpart::Head))) break;
      for (entry = 1; entry <= entries; ++entry) {
        checkPageBreak(previous::kCommonPartsLimit);
        // After a page break the common parts heading is owed again.
        if (newPage) {
          commonPartsHeadingDone = false;
          newPage = false;
        }
        if (records::commonpart::isEmpty(
                records::entryOf(rec(), records::commonpart::Entries, static_cast<std::size_t>(entry)))) {
          ended = true;
          break;
        }
        if (!commonPartsHeadingDone) commonPartsHeading();
        row();
      }
      next();
    }
    // Passes on where counting stopped: 0 when no entry was looked at, the empty entry's number
    // when one ended the section, or entries + 1 after a full last record.
    afterCommonParts(entry, entries);

    while (type() != recordtype::Notes && readable() && ofDocument()) next();
    if (!(type() == recordtype::Notes && readable() && ofDocument())) return;
    const std::string& notes = rec();
    const bool technician = !isBlank(fieldOf(notes, records::previousnotes::Technician));
    const bool deeds = records::previousnotes::listsDeeds(notes);
    checkPageBreak(previous::kNotesLimit);
    row();  // the notes title
    notesText();
    // The deeds block is counted only for a header of kind A whose notes list deeds.
    if (fieldOf(*header_, records::frame::KindLetter) == "A" && deeds) {
      beforeDeeds();
      checkPageBreak(previous::kDeedsLimit);
      deedsTitle();
      deedsHeadings();
      deedsEnd(0);  // the rows the deeds print are part of the block's three
    }
    if (technician && technicianNeedsPage()) checkPageBreak(0);
  }

  const std::vector<std::string>& r_;
  const std::string* header_ = nullptr;
  std::size_t i_ = 0, last_ = 0;
  int pages_ = 0;
};

}  // namespace

// A new counter on each call, so no state carries from one document to the next.
int previousDocumentPages(const std::vector<std::string>& recs, std::size_t first) {
  return PreviousPagesCount(recs).document(first);
}

}  // namespace engine
