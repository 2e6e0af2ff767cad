// One previous document below its front block: holders, units, common parts,
// notes, deeds and the technician line, records taken in that order.
#include "engine/core/records/PreviousDocument.h"
#include "engine/core/records/Reference.h"
#include "engine/previous_documents/PreviousPages.h"

namespace engine::previous {

namespace {
constexpr int kLowestBox = 120;
}  // namespace

void PreviousPages::printDocument() {
  commonPartsEnded = false;
  technician.assign(16, ' ');
  for (auto& d : deeds) d.assign(135, ' ');
  commonPartGroup = 0;
  clearUnit();
  startUnit();
  addressLinePrinted = false;

  auto next = [&] {
    readNext();
    if (!file.ok() && !file.atEnd()) fail(msg::kFileError);
  };

  while (type() == '2' && readable() && ofDocument()) {
    checkPageBreak(kHoldersLimit);
    printHolderBlock();
    next();
  }
  if (holdersHeadingDone) rowOffset += 30;
  if (!readable()) return fail(msg::kModelIncomplete);

  for (;;) {
    if (type() == '3') {
      partKey = records::fieldOf(rec(), records::frame::PartKey);
      unitNumber = records::fieldOf(rec(), records::frame::PartNumber);
      checkPageBreak(kUnitsLimit);
      printUnitsHeading();
    }
    if (type() == '3' && readable() && ofDocument()) {
      while (readable() && records::fieldOf(rec(), records::frame::PartKey) == partKey &&
             (type() == '3' || type() == '4' || type() == '5')) {
        if (type() == '3') {
          printUnitRow();
          startUnit();
        } else if (type() == '4') {
          collectUnitReferences();
        } else {
          collectCommonUtilities();
        }
        next();
      }
    }
    if (ofDocument()) printReferenceBlock();
    addressLinePrinted = false;
    if (type() == '6' && ofDocument()) {
      printAddressRecord();
      next();
    }
    line.lineValue = type() == '3' ? 0 : 1;
    if (ofDocument()) {
      line.x1 = 100;
      line.x2 = 2000;
      line.y1 = at(2050);
      horizontal();
    }
    if (!(type() == '3' && readable() && ofDocument())) break;
    clearUnit();
  }

  while (type() == '8' && readable() && !commonPartsEnded && ofDocument()) {
    if (rt::isBlank(records::fieldOf(rec(), records::commonpart::Head))) {
      commonPartsEnded = true;
      break;
    }
    rowLimit = kCommonPartsLimit;
    printCommonParts();
    next();
  }
  if (commonPartGroup >= 1 && commonPartGroup <= 7) rowOffset += 80;
  if (rowsUsed != 0 && ofDocument()) {
    line.lineValue = 1;
    line.x2 = 100;
    line.y1 = line.y2;
    horizontal();
  }

  while (type() != '9' && readable() && ofDocument()) next();
  if (type() == '9' && readable() && ofDocument()) {
    technician = records::fieldOf(rec(), records::previousnotes::Technician);
    printNotesSection();
  } else {
    if (docIndex == 1) fail(msg::kModelIncomplete);
    return;
  }

  if (heading.kind[0] == 'A' && !rt::isBlank(deeds[0].substr(0, 3))) {
    rowOffset += 30;
    printDeedReferences();
  }

  if (!rt::isBlank(technician)) {
    // The box never runs into the page's footer: it goes to the next page.
    // The new page's heading sets fonts of its own: the line keeps Times-Bold 9.
    if (at(1940) < kLowestBox) {
      checkPageBreak(0);
      bold9();
    }
    const BoxSpec b{1, 100, at(1990), 2000, at(1940)};
    boxUntested(b);
    text("IL TECNICO: ", 105, b.y2 + 10);
    text(technician, 350, b.y2 + 10);
  }
}

}  // namespace engine::previous
