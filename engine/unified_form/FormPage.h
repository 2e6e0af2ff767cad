#pragma once
// The page state of one model's unified form: the form sections' page, opened
// by the model, over the document file the form reads.

#include "engine/form_sections/SectionPage.h"

namespace engine::uf {

class FormPage : public sections::SectionPage {
 public:
  FormPage(PrintJobArea& job, PageHeading& heading, char titleFlag, sections::DocumentFile& file)
      : SectionPage(job, heading, titleFlag, file, sections::kUnifiedFormStyle) {}

  // Reads the next record; a read that fails (neither a record nor the end of
  // the file) ends the form.
  void readNext();
};

}  // namespace engine::uf
