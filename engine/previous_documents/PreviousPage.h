#pragma once
// The page state every section of a previous document shares: the form
// sections' page over the archive, with the document's header and the key of
// the last record read.

#include <string>

#include "engine/core/Areas.h"
#include "engine/core/plans/PreviousDocumentRows.h"
#include "engine/core/records/PreviousDocument.h"
#include "engine/form_sections/SectionPage.h"

namespace engine::previous {

// One entry of the list of previous documents: kind letter, code, model (7 bytes).
using DocumentEntry = std::string;

class PreviousPage : public sections::SectionPage {
 public:
  PreviousPage(PrintJobArea& job, PageHeading& heading, sections::DocumentFile& archive)
      : SectionPage(job, heading, '0', archive, sections::kPreviousDocumentStyle) {}

  bool readable() const { return file.ok(); }
  // The last record read belongs to the document being printed.
  bool ofDocument() const {
    return records::fieldOf(lastKey, records::previous::DocumentKey) ==
           records::fieldOf(header, records::previous::DocumentKey);
  }
  void readNext();
  // readNext inside a document: a read that fails short of the end fails the job.
  void readOn();

  std::string header = std::string(records::kLength, ' ');
  std::string lastKey = std::string(records::frame::Key.width, ' ');
  int docIndex = 0;
};

}  // namespace engine::previous
