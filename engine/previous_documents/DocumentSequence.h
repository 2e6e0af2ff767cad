#pragma once
// One previous document below its front block, its records taken in the order
// of the page plan: holders, units, common parts, notes, deeds and the
// technician line, each drawn by its section.

#include <string>

#include "engine/form_sections/CommonPartsSection.h"
#include "engine/form_sections/HoldersSection.h"
#include "engine/previous_documents/PreviousPage.h"
#include "engine/previous_documents/QuadroDSection.h"
#include "engine/previous_documents/UnitsSection.h"

namespace engine::previous {

class DocumentSequence {
 public:
  // A sequence per document: nothing of one document reaches the pages of the next.
  explicit DocumentSequence(PreviousPage& page) : p_(page), holders_(page, sections::kPreviousDocumentHolders), units_(page), commonParts_(page, true), quadroD_(page) {}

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
  void startUnitGroup() { units_.startGroup(); }
  void unitsHeading() { units_.printUnitsHeading(); }
  void unitRow() { units_.printUnitRow(); }
  void references() { units_.collectUnitReferences(); }
  void utilities() { units_.collectCommonUtilities(); }
  void referenceBlock() { units_.printReferenceBlock(); }
  void addressRecord() { units_.printAddressRecord(); }
  void unitSeparator() { units_.printSeparator(); }
  void endUnit() { units_.clearUnit(); }
  void commonPartsPageEnd() { commonParts_.closeRows(); }
  void commonPartsHeading() { commonParts_.heading(); }
  void commonPart(const std::string& entry) { commonParts_.row(entry); }
  void commonPartsEnd() {
    if (p_.ofDocument()) commonParts_.close();
  }
  void notes() { quadroD_.printNotesSection(); }
  // A missing notes record fails only the first document of the list.
  void notesMissing() {
    if (p_.docIndex == 1) p_.fail(msg::kModelIncomplete);
  }
  void deeds() { quadroD_.printDeedReferences(); }
  void technician(const std::string& technician, bool newPage);

 private:
  PreviousPage& p_;
  sections::HoldersSection holders_;
  UnitsSection units_;
  sections::CommonPartsSection commonParts_;
  QuadroDSection quadroD_;
};

}  // namespace engine::previous
