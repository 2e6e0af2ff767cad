#include "engine/previous_documents/PreviousPage.h"

namespace engine::previous {

// Every row is tested: a refused row must not pass for a printed page.
void PreviousPage::statics(sections::PageTextTable table, int dy) {
  for (const auto& r : table) stored(r.text, r.x, at(r.y + dy));
}

void PreviousPage::staticsAt(sections::PageTextTable table, int base) {
  for (const auto& r : table) stored(r.text, r.x, at(base));
}

void PreviousPage::startDocumentPage() { writer_.openPage(heading, '0'); }

void PreviousPage::readNext() {
  file.readNext();
  if (file.ok()) lastKey = records::fieldOf(file.record(), records::frame::Key);
}

void PreviousPage::readOn() {
  readNext();
  if (!file.ok() && !file.atEnd()) fail(msg::kFileError);
}

}  // namespace engine::previous
