#pragma once
// One previous document below its front block, its records taken in the order
// of the page plan: holders, units, common parts, notes, deeds and the
// technician line, each drawn by its section.

#include <string>

#include "engine/form_sections/CommonPartsSection.h"
#include "engine/form_sections/HoldersSection.h"
#include "engine/form_sections/NotesSection.h"
#include "engine/form_sections/UnitsSection.h"
#include "engine/previous_documents/PreviousPage.h"

namespace engine::previous {

class DocumentSequence {
 public:
  // A sequence per document: nothing of one document reaches the pages of the next.
  explicit DocumentSequence(PreviousPage& page)
      : p_(page),
        holders_(page, sections::kPreviousDocumentHolders),
        units_(page, sections::kPreviousDocumentUnits),
        commonParts_(page, true),
        notes_(page, sections::kPreviousDocumentNotes) {}

  // From the record after the header on; failures end up in the job area.
  void print();

  // What the page plan has drawn.
  const std::string& header() const { return p_.header; }
  const std::string& rec() const { return p_.rec(); }
  bool readable() const { return p_.readable(); }
  bool ofDocument() const { return p_.ofDocument(); }
  void next() { p_.readOn(); }
  void checkPageBreak(int limit) { p_.checkPageBreak(limit); }
  void incomplete() { p_.fail(msg::kModelIncomplete); }
  void holder() { holders_.printHolder(); }
  void startUnitGroup() {}  // the unit line takes the unit's number
  void unitsHeading() { units_.printHeading(); }
  void unitRow() { units_.printUnitLine(); }
  void references() { units_.addReferences(); }
  void utilities() { units_.addUtilities(); }
  void referenceBlock() { units_.printReferenceBlock(); }
  void addressRecord() { sections::printFurtherAddresses(p_); }
  // A thin line between units, a full one after the last.
  void unitSeparator() {
    if (p_.ofDocument()) units_.closeUnit(p_.type() == records::recordtype::Unit);
  }
  void endUnit() { units_.clearUnit(); }
  void commonPartsPageEnd() { commonParts_.closeRows(); }
  void commonPartsHeading() { commonParts_.heading(); }
  void commonPart(const std::string& entry) { commonParts_.row(entry); }
  void commonPartsEnd() {
    if (p_.ofDocument()) commonParts_.close();
  }
  void notes();
  // A missing notes record fails only the first document of the list.
  void notesMissing() {
    if (p_.docIndex == 1) p_.fail(msg::kModelIncomplete);
  }
  void deeds() { notes_.printDeeds(); }
  void technician(const std::string& technician, bool newPage);

 private:
  PreviousPage& p_;
  sections::HoldersSection holders_;
  sections::UnitsSection units_;
  sections::CommonPartsSection commonParts_;
  sections::NotesSection notes_;
};

}  // namespace engine::previous
