#pragma once
// The holders (Quadro I): one block of 20 mm per holder record, the title band
// once per page, in the unified form and in the previous documents alike.

#include <cstddef>
#include <string>

#include "engine/form_sections/SectionPage.h"

namespace engine::sections {

// Where the two printers' holders differ.
struct HoldersLayout {
  std::size_t titleWidth;  // the title line: 75 in the unified form, 85 in the previous documents
  bool blankCompanyName;   // a company's blank name still goes out, as one blank
};
inline constexpr HoldersLayout kUnifiedFormHolders{75, false};
inline constexpr HoldersLayout kPreviousDocumentHolders{85, true};

class HoldersSection {
 public:
  HoldersSection(SectionPage& page, HoldersLayout layout) : p_(page), layout_(layout) {}

  // Prints the holder of the current record; the caller has checked the page.
  void printHolder();

 private:
  void identityLine(const std::string& rec, bool company);
  void secondLine(const std::string& rec);
  // The name of the holder this one refers to, found by reading the document
  // file again from its start; the file is left on the current record.
  std::string findReferredHolder(const std::string& rec, const std::string& referred);

  SectionPage& p_;
  HoldersLayout layout_;
  BoxSpec lastHolderBox_{1, 100, 2100, 2000, 1900};
};

}  // namespace engine::sections
