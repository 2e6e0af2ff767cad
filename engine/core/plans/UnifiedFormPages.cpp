#include "engine/core/plans/UnifiedFormPages.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/core/plans/ModelWalk.h"
#include "engine/core/plans/ReferenceColumns.h"
#include "engine/core/plans/UnifiedFormPlan.h"
#include "engine/core/plans/UnifiedFormRows.h"
#include "engine/core/records/Notes.h"
#include "engine/core/records/Record.h"
#include "engine/core/records/Reference.h"
#include "engine/core/records/Unit.h"

namespace engine {

namespace {

using records::fieldOf;
using rt::isBlank;
using namespace formrows;

bool blankUnitAddress(const std::string& record) {
  return isBlank(records::unit::addressText(fieldOf(record, records::unit::Address)));
}

// The unified form as its printer lays it out, through the printer's own page
// plan: nothing is drawn, each block takes its rows and the breaks count pages.
class FormCounter : private SectionRows {
 public:
  FormCounter(DocumentReader& r, char kind) : r_(r), kind_(kind) {}

  FormPageCount count() {
    startBelowFrontBlock(*this, kind_);
    if (next()) planUnifiedForm(*this, *this);
    // Notes taken from past the model's end leave the walk where the
    // sections ended: the model's forms and the next model follow from there.
    if (pastModel_ && !stopped() && r_.reopenAt(sought_) != rt::status::Ok)
      stop_ = FormPageCount::Stop::ReadFailed;
    return {stopped() ? 0 : pages_, stop_};
  }

  // The document, read forward; a read that fails stops the count.
  char type() const { return r_.type(); }
  bool ok() const { return !stopped() && r_.ok(); }
  const std::string& record() const { return r_.record(); }
  bool next() { return read(false); }
  bool nextInUnit() { return read(true); }
  bool stopped() const { return stop_ != FormPageCount::Stop::None; }

  void checkPageBreak(int limit) {
    if (breakPage(limit)) ++pages_;
  }
  void holder() { holderRows(); }
  void unitsHeading() { unitsHeadingRows(); }
  // The unit line; its lists start anew.
  void unitLine() {
    row();
    lists_ = {};
    addressRow_ = kind_ != 'V' || !blankUnitAddress(record());
  }
  void references() { lists_.addReferences(records::reference::filledCount(record())); }
  void utilities() { lists_.addUtilities(records::utility::filledCount(record())); }
  void unitLists();
  // Entries up to the first empty one, less those whose line would be blank.
  void furtherAddresses() {
    for (std::size_t k = 1; k <= records::address::Entries.count; ++k) {
      const std::string entry = records::entryOf(record(), records::address::Entries, k);
      if (isBlank(entry)) break;
      if (addressEntryTakesRow(entry)) row();
    }
  }
  // A variation's unit with a blank address has no address row.
  void unitEnd(bool) {
    lists_ = {};
    addressRow_ = kind_ != 'V';
  }
  void commonPartsPageEnd() {}
  void commonPartsHeading() { SectionRows::commonPartsHeading(); }
  void commonPart(const std::string&) { row(); }
  void commonPartsEnd() {}
  void notesSought() {
    sought_ = r_.position();
    seeking_ = true;
  }
  void notesMissing() {}
  void notes() { notesRows(kNotesLines); }
  void deeds() { deedsRows(); }
  void declarations(const std::string&) { rowsUsed += kDeclarationsRows; }
  void officeBox() {}

 private:
  // A read after the count stopped reads nothing. Inside a unit's records the
  // end of the file means missing data.
  bool read(bool inUnit) {
    if (stopped()) return false;
    if (seeking_ && (r_.type() == records::recordtype::Header || opensFormGroup(r_.type())))
      pastModel_ = true;
    if (r_.readNext() == rt::status::Ok) return true;
    // A search for notes past the model's end that finds none counts none:
    // the walk goes on from where the sections ended.
    if (pastModel_ && r_.atEnd()) return false;
    stop_ = inUnit && r_.atEnd() ? FormPageCount::Stop::Incomplete : FormPageCount::Stop::ReadFailed;
    return false;
  }

  DocumentReader& r_;
  char kind_;
  int pages_ = 1;  // the model's first page
  UnitLists lists_;
  bool addressRow_ = kind_ != 'V';
  // Where the notes were sought from, and whether the search read past the
  // model's end (a header or a building form's group).
  std::size_t sought_ = 0;
  bool seeking_ = false;
  bool pastModel_ = false;
  FormPageCount::Stop stop_ = FormPageCount::Stop::None;
};

// A unit's two lists side by side and its address row, counted through the
// printer's walk.
void FormCounter::unitLists() {
  struct Steps {
    FormCounter& f;
    void entry(bool, int, int) {}
    void closeRows(bool) {}
    void putOff() {}
    void address() {
      if (f.addressRow_) f.row();
    }
    bool pageBreak() {
      f.checkPageBreak(f.rowLimit);
      return f.newPage;
    }
    void heading() { f.unitsHeadingRows(); }
  } steps{*this};
  walkUnitLists(*this, lists_, kUnifiedFormLists, steps);
}

}  // namespace

FormPageCount unifiedFormPages(DocumentReader& r, char kind) { return FormCounter(r, kind).count(); }

}  // namespace engine
