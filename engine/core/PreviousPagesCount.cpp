#include "engine/core/PreviousPagesCount.h"

#include <string_view>

#include "engine/core/ReferenceColumns.h"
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
// from a new page, its rows counted with the printer's own limits, headings,
// list passes and breaks, so that "di N" is the pages printed.
class PreviousPagesCount {
 public:
  explicit PreviousPagesCount(const std::vector<std::string>& recs) : r_(recs) {}

  // Pages of the document whose first record is `first`.
  int document(std::size_t first) {
    header_ = &r_[first];
    pages_ = 1;
    rowsUsed_ = 7;
    rowOffset_ = 50;
    pageOffset_ = 0;
    holders_ = units_ = commonParts_ = newPage_ = false;
    i_ = first + 1;
    if (i_ >= r_.size()) return pages_;
    last_ = i_;
    body();
    return pages_;
  }

 private:
  bool readable() const { return i_ < r_.size(); }
  const std::string& rec() const { return r_[readable() ? i_ : last_]; }
  char type() const { return rec()[records::frame::Type.offset]; }
  bool ofDocument() const {
    return fieldOf(rec(), records::previous::DocumentKey) == fieldOf(*header_, records::previous::DocumentKey);
  }
  void next() {
    ++i_;
    if (readable()) last_ = i_;
  }
  int at(int base) const { return base + pageOffset_ - rowOffset_; }
  void checkPageBreak(int limit) {
    rowLimit_ = limit;
    if (limit > rowsUsed_) {
      newPage_ = false;
      return;
    }
    ++pages_;
    rowsUsed_ = 0;
    pageOffset_ = 340;
    newPage_ = true;
    holders_ = units_ = false;
    rowOffset_ = 0;
  }
  void unitsHeading() {
    if (units_) return;
    rowsUsed_ += 4;
    rowOffset_ += 100;
    units_ = true;
  }
  void addressLine() {
    rowOffset_ += 50;
    rowsUsed_ += 1;
    addressPrinted_ = true;
  }
  static std::string digitsEdit(std::string_view s) {
    if (s.find_first_not_of("0123456789") != std::string_view::npos) return std::string(s);
    std::string out(s);
    for (char& c : out) {
      if (c != '0') break;
      c = ' ';
    }
    return out;
  }
  void addressRecord() {
    for (int i = 0; i < 3; ++i) {
      const std::string a = records::entryOf(rec(), records::address::Entries, i + 1);
      if (isBlank(a)) break;
      const std::size_t skip = a[0] == '#' ? 8 : a[0] == '*' ? 6 : 0;
      const std::string street = fieldOf(a, records::address::Address);
      std::string_view text = std::string_view(street).substr(skip);
      text = text.substr(0, std::min(text.find("  "), text.size()));
      bool blank = isBlank(text);
      for (const records::Field& civic : {records::address::Civic1, records::address::Civic2, records::address::Civic3})
        blank = blank && isBlank(digitsEdit(fieldOf(a, civic)));
      if (blank) continue;
      rowOffset_ += 50;
      rowsUsed_ += 1;
    }
  }
  // Further references and common utilities, pass by pass, then the address line.
  // A column starts at 1 once a record of its type was read, even one whose
  // groups were all empty.
  bool referenceBlock(int nRef, int nUtil, bool refRead, bool utilRead) {
    if (!readable()) return false;
    if (nRef == 0 && nUtil <= 1) {
      addressLine();
      return true;
    }
    int nextRef = refRead ? 1 : 0, nextUtil = utilRead ? 1 : 0;
    int rowsRef = 0, rowsUtil = 0;
    if (rowLimit_ <= rowsUsed_) {
      checkPageBreak(rowLimit_);
      unitsHeading();
    }
    for (;;) {
      const bool refLeft = nextRef <= nRef && !(nextRef == 0 && nRef == 0);
      const bool utilLeft = nextUtil <= nUtil && !(nextUtil == 0 && nUtil == 0);
      if (!refLeft && !utilLeft) break;
      int dropRef = 0, dropUtil = 0;
      auto column = [&](int count, int& next, int& rows, int& drop) {
        const auto part = columnPart(count, next, rowsUsed_, rowLimit_);
        if (!part) return;
        rows = part->rows;
        drop = 50 * std::max(part->last - part->first + 1, 0);
      };
      column(nRef, nextRef, rowsRef, dropRef);
      column(nUtil, nextUtil, rowsUtil, dropUtil);
      rowsUsed_ += std::max(rowsRef, rowsUtil);
      nextRef += rowsRef;
      nextUtil += rowsUtil;
      rowOffset_ += std::max(dropRef, dropUtil);
      if (nextRef >= nRef && nextUtil >= nUtil && rowLimit_ > rowsUsed_ && !addressPrinted_) addressLine();
      checkPageBreak(rowLimit_);
      if (newPage_ &&
          (nRef > nextRef || nUtil > nextUtil || ((nextRef == nRef || nextUtil == nUtil) && !addressPrinted_))) {
        unitsHeading();
        rowsRef = rowsUtil = 0;
      }
      if ((nextRef >= nRef || nextUtil >= nUtil) && nRef > 0 && nUtil > 0 && !addressPrinted_) addressLine();
    }
    if (!addressPrinted_) addressLine();
    return true;
  }

  void body() {
    while (type() == '2' && readable() && ofDocument()) {
      checkPageBreak(41);
      if (!holders_) {
        rowsUsed_ += 1;
        rowOffset_ += 50;
        holders_ = true;
      }
      rowOffset_ += 200;
      rowsUsed_ += 4;
      next();
    }
    if (holders_) rowOffset_ += 30;
    if (!readable()) return;

    for (;;) {
      int nRef = 0, nUtil = 0;
      bool refRead = false, utilRead = false;
      if (type() == '3') {
        checkPageBreak(43);
        unitsHeading();
      }
      if (type() == '3' && readable() && ofDocument()) {
        const std::string partKey = fieldOf(rec(), records::frame::PartKey);
        while (readable() && fieldOf(rec(), records::frame::PartKey) == partKey &&
               (type() == '3' || type() == '4' || type() == '5')) {
          if (type() == '3') {
            rowOffset_ += 50;
            rowsUsed_ += 1;
            nRef = nUtil = 0;
            refRead = utilRead = false;
          } else if (type() == '4') {
            nRef += records::reference::filledCount(rec());
            refRead = true;
          } else {
            nUtil += records::utility::filledCount(rec());
            utilRead = true;
          }
          next();
        }
      }
      if (ofDocument() && !referenceBlock(nRef, nUtil, refRead, utilRead)) return;
      addressPrinted_ = false;
      if (type() == '6' && ofDocument()) {
        addressRecord();
        next();
      }
      if (!(type() == '3' && readable() && ofDocument())) break;
    }

    bool ended = false;
    int group = 0;
    while (type() == '8' && readable() && !ended && ofDocument()) {
      if (isBlank(fieldOf(rec(), records::commonpart::Head))) break;
      group = 1;
      for (; group <= 7; ++group) {
        checkPageBreak(42);
        if (newPage_) {
          commonParts_ = false;
          newPage_ = false;
        }
        if (records::commonpart::isEmpty(records::entryOf(rec(), records::commonpart::Entries, group))) {
          ended = true;
          break;
        }
        if (!commonParts_) {
          commonParts_ = true;
          rowsUsed_ += 2;
          rowOffset_ += 50;
        }
        rowOffset_ += 50;
        rowsUsed_ += 1;
      }
      next();
    }
    if (group >= 1 && group <= 7) rowOffset_ += 80;

    while (type() != '9' && readable() && ofDocument()) next();
    if (!(type() == '9' && readable() && ofDocument())) return;
    const std::string& notes = rec();
    const bool technician = !isBlank(fieldOf(notes, records::previousnotes::Technician));
    const std::string firstUnit = fieldOf(notes, records::previousnotes::FirstDeedUnit);
    const bool deeds = records::previousnotes::hasDeedLayout(notes) && !isBlank(firstUnit) && firstUnit != "000";
    checkPageBreak(40);
    rowOffset_ += 250;
    rowsUsed_ += 5;
    if (fieldOf(*header_, records::frame::KindLetter) == "A" && deeds) {
      rowOffset_ += 30;
      checkPageBreak(39);
      rowsUsed_ += 6;
      rowOffset_ += 350;
    }
    // The technician's box goes to a new page rather than into the footer.
    if (technician && at(1940) < 120) checkPageBreak(0);
  }

  const std::vector<std::string>& r_;
  const std::string* header_ = nullptr;
  std::size_t i_ = 0, last_ = 0;
  int pages_ = 0, rowsUsed_ = 0, rowLimit_ = 0, rowOffset_ = 0, pageOffset_ = 0;
  bool holders_ = false, units_ = false, commonParts_ = false, newPage_ = false;
  bool addressPrinted_ = false;
};

}  // namespace

int previousDocumentPages(const std::vector<std::string>& recs, std::size_t first) {
  return PreviousPagesCount(recs).document(first);
}

}  // namespace engine
