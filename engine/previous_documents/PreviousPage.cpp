/*
 * Reads archive records and keeps the last good key for ofDocument; readOn also fails the page on
 * any error other than end of file.
 */
#include "engine/previous_documents/PreviousPage.h"

namespace engine::previous {

void PreviousPage::readNext() {
  file.readNext();
  if (file.ok()) lastKey = records::fieldOf(file.record(), records::frame::Key);
}

void PreviousPage::readOn() {
  readNext();
  if (!file.ok() && !file.atEnd()) fail(msg::kFileError);
}

}  // namespace engine::previous
