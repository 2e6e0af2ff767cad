/*
 * Advances the form's file, reporting only reads that fail before the end.
 */
#include "engine/unified_form/FormPage.h"

namespace engine::uf {

void FormPage::readNext() {
  file.readNext();
  if (!file.ok() && !file.atEnd()) fail(msg::kFileError);
}

}  // namespace engine::uf
