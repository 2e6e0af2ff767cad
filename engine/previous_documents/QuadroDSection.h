#pragma once
// Quadro D of a previous document below its common parts: the notes and the
// deeds the holders' registration rests on.

#include "engine/form_sections/DeedRows.h"
#include "engine/previous_documents/PreviousPage.h"

namespace engine::previous {

class QuadroDSection {
 public:
  explicit QuadroDSection(PreviousPage& page) : p_(page) {}

  // The notes of the current '9' record under their title; its deeds are kept.
  void printNotesSection();
  // The deeds kept from the notes record.
  void printDeedReferences();

 private:
  void printNotesText();

  PreviousPage& p_;
  sections::DeedRows deeds_;
};

}  // namespace engine::previous
