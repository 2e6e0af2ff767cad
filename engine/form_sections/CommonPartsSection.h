#pragma once
// Quadro D "Beni Comuni non Censibili": the common parts of the building not
// registered as units of their own, one row per entry under a heading that
// each page of the section repeats, in both printers. The printers' walks take
// the entries and break the pages.

#include <string>

#include "engine/form_sections/SectionPage.h"

namespace engine::sections {

class CommonPartsSection {
 public:
  // `editsNumbers`: an all-digit sheet or sub-unit loses its leading zeros
  // (the previous documents); the unified form prints it as it stands.
  CommonPartsSection(SectionPage& page, bool editsNumbers) : p_(page), editsNumbers_(editsNumbers) {}

  void heading();
  void row(const std::string& entry);
  // The line that closes the rows above: before a page break inside the
  // section, and after it when the page holds rows.
  void closeRows();
  void close() {
    if (p_.rowsUsed != 0) closeRows();
  }

 private:
  SectionPage& p_;
  bool editsNumbers_;
};

}  // namespace engine::sections
