#pragma once
// Quadro I: one block of 20 mm per holder record, the strip once per page.

#include <string>

#include "engine/unified_form/FormPage.h"

namespace engine::uf {

class HoldersSection {
 public:
  explicit HoldersSection(FormPage& page) : p_(page) {}

  // Prints the holder of the current record; the caller has checked the page.
  void printHolder();

 private:
  void identityLine(const std::string& rec, bool company);
  void secondLine(const std::string& rec);
  // The name of the holder this one refers to, found by reading the document
  // file again from its start; the file is left on the current record.
  std::string findReferredHolder(const std::string& rec, const std::string& referred);

  FormPage& p_;
  BoxSpec lastHolderBox_{1, 100, 2100, 2000, 1900};
};

}  // namespace engine::uf
