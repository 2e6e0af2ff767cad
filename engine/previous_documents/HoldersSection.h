#pragma once
// The holders to be registered: one framed block of two rows per holder
// record, the list title once per page.

#include <string>

#include "engine/previous_documents/PreviousPage.h"

namespace engine::previous {

class HoldersSection {
 public:
  explicit HoldersSection(PreviousPage& page) : p_(page) {}

  // The holder of the current record; the caller has checked the page.
  void printHolderBlock();

 private:
  // The partner's name, found by reading the archive again from its start.
  std::string findPartnerName(const std::string& holderRecord);

  PreviousPage& p_;
  BoxSpec holderBox_{1, 100, 2100, 2000, 1900};
};

}  // namespace engine::previous
