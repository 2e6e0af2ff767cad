#include "engine/previous_documents/DocumentSequence.h"

namespace engine::previous {

namespace {
namespace recordtype = records::recordtype;
}  // namespace

void DocumentSequence::print() {
  while (p_.type() == recordtype::Holder && p_.readable() && p_.ofDocument()) {
    p_.checkPageBreak(kHoldersLimit);
    holders_.printHolderBlock();
    p_.readOn();
  }
  p_.afterHolders();
  if (!p_.readable()) return p_.fail(msg::kModelIncomplete);

  units_.printUnits();
  quadroD_.printCommonParts();

  while (p_.type() != recordtype::Notes && p_.readable() && p_.ofDocument()) p_.readOn();
  if (!(p_.type() == recordtype::Notes && p_.readable() && p_.ofDocument())) {
    if (p_.docIndex == 1) p_.fail(msg::kModelIncomplete);
    return;
  }
  const std::string technician = records::fieldOf(p_.rec(), records::previousnotes::Technician);
  const bool deeds = records::previousnotes::listsDeeds(p_.rec());
  quadroD_.printNotesSection();

  if (p_.heading.kind[0] == 'A' && deeds) {
    p_.beforeDeeds();
    quadroD_.printDeedReferences();
  }
  if (!rt::isBlank(technician)) printTechnician(technician);
}

void DocumentSequence::printTechnician(const std::string& technician) {
  // The box never runs into the page's footer: it goes to the next page.
  // The new page's heading sets fonts of its own: the line keeps Times-Bold 9.
  if (p_.technicianNeedsPage()) {
    p_.checkPageBreak(0);
    p_.bold9();
  }
  const BoxSpec b{1, 100, p_.at(1990), 2000, p_.at(1940)};
  p_.boxUntested(b);
  p_.text("IL TECNICO: ", 105, b.y2 + 10);
  p_.text(technician, 350, b.y2 + 10);
}

}  // namespace engine::previous
