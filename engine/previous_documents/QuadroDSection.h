#pragma once
// Quadro D of a previous document: the common parts not censused, the notes
// and the deeds the holders' registration rests on.

#include <array>
#include <string>

#include "engine/previous_documents/PreviousPage.h"

namespace engine::previous {

class QuadroDSection {
 public:
  explicit QuadroDSection(PreviousPage& page) : p_(page) {}

  // The common parts, entry by entry, as the page plan takes them.
  void printCommonPartsHeading();
  void printCommonPart(const std::string& entry);
  // The line under the common parts, on a full page and after the last.
  void closeCommonPartsPage();
  void closeCommonParts();
  // The notes of the current '9' record under their title; its deeds are kept.
  void printNotesSection();
  // The deeds kept from the notes record.
  void printDeedReferences();

 private:
  // One deed as its row prints it.
  struct DeedRow {
    std::string firstUnit = "   ", lastUnit = "   ";
    std::string notary = std::string(20, ' ');
    std::string seat = std::string(52, ' ');  // name, " (", province, ")"
    std::string repertory = std::string(6, ' ');
    std::string kind = std::string(25, ' ');
    std::string effectiveDate = std::string(8, ' ');
    std::string volume = std::string(6, ' ');
    std::string registrationDate = std::string(8, ' ');
  };

  void printNotesText();
  void fillDeedReferences();

  PreviousPage& p_;
  std::array<DeedRow, 3> deeds_;
};

}  // namespace engine::previous
