#pragma once
// Quadro D notes box and the deeds that justify the holders' registration,
// from the model's one or two records of type '9'.

#include "engine/form_sections/DeedRows.h"
#include "engine/unified_form/FormPage.h"
#include "engine/form_sections/PageTexts.h"

namespace engine::uf {

class NotesSection {
 public:
  explicit NotesSection(FormPage& page) : p_(page) {}

  // The current record is the first '9'; reads one record further.
  void printNotes();
  void printDeeds();

 private:
  void blockTitle(int bodyTop, const PageTextTable& title);
  void printDeedRow(const DeedRow& row);

  FormPage& p_;
  DeedRows rows_;
};

}  // namespace engine::uf
