#include "engine/unified_form/FormPage.h"

namespace engine::uf {

void FormPage::openModelPage() { writer_.openPage(heading, titleFlag); }

void FormPage::checkPageBreak(int limit) {
  rowLimit = limit;
  if (rowsUsed < rowLimit) {
    pageBroken = false;
    return;
  }
  rowsUsed = 0;
  openModelPage();
  pageShift = 340;
  pageBroken = true;
  holdersStripShown = false;
  unitsHeaderShown = false;
  downOffset = 0;
  framesMoved_ = true;
}

bool FormPage::takePageBreak(int limit) {
  checkPageBreak(limit);
  const bool broken = pageBroken;
  pageBroken = false;
  return broken;
}

void FormPage::readNext() {
  file.readNext();
  if (!file.ok() && !file.atEnd()) fail(msg::kFileError);
}

}  // namespace engine::uf
