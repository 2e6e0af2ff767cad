#include "engine/previous_documents/DocumentSequence.h"

#include "engine/core/plans/PreviousDocumentPlan.h"

namespace engine::previous {

void DocumentSequence::print() { planDocument(p_, *this); }

void DocumentSequence::technician(const std::string& technician, bool newPage) {
  // The new page's heading sets fonts of its own: the line keeps Times-Bold 9.
  if (newPage) p_.bold9();
  const BoxSpec b{1, 100, p_.at(1990), 2000, p_.at(1940)};
  p_.boxUntested(b);
  p_.text("IL TECNICO: ", 105, b.y2 + 10);
  p_.text(technician, 350, b.y2 + 10);
}

}  // namespace engine::previous
