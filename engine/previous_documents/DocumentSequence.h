#pragma once
// One previous document below its front block: holders, units, common parts,
// notes, deeds and the technician line, records taken in that order.

#include <string>

#include "engine/previous_documents/HoldersSection.h"
#include "engine/previous_documents/PreviousPage.h"
#include "engine/previous_documents/QuadroDSection.h"
#include "engine/previous_documents/UnitsSection.h"

namespace engine::previous {

class DocumentSequence {
 public:
  // A sequence per document: nothing of one document reaches the pages of the next.
  explicit DocumentSequence(PreviousPage& page) : p_(page), holders_(page), units_(page), quadroD_(page) {}

  // From the record after the header on; failures end up in the job area.
  void print();

 private:
  void printTechnician(const std::string& technician);

  PreviousPage& p_;
  HoldersSection holders_;
  UnitsSection units_;
  QuadroDSection quadroD_;
};

}  // namespace engine::previous
