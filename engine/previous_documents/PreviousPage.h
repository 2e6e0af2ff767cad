#pragma once
// The page state every section of a previous document shares: what the pages
// have used, as the page plan counts it (rows against the row limit of the
// block being printed, the offsets every base y is moved by, the headings
// already on the page), the drawing operations and the archive with its
// current record. Every y a section draws is its base value converted with at().

#include <cstddef>
#include <filesystem>
#include <string>

#include "engine/core/Areas.h"
#include "engine/core/PreviousDocumentRows.h"
#include "engine/core/records/PreviousDocument.h"
#include "engine/previous_documents/PageDrawing.h"
#include "engine/form_sections/DocumentFile.h"
#include "engine/form_sections/PageTexts.h"

namespace engine::previous {

// One entry of the list of previous documents: kind letter, code, model (7 bytes).
using DocumentEntry = std::string;

class PreviousPage : public PageDrawing, public PreviousDocumentRows {
 public:
  PreviousPage(PrintJobArea& job, PageHeading& heading, std::filesystem::path file)
      : PageDrawing(job), job(job), heading(heading), file(std::move(file)) {}

  void startDocumentPage();
  // Sets the row limit and opens a new page when the rows used reach it.
  void checkPageBreak(int limit) {
    if (breakPage(limit)) startDocumentPage();
  }
  void statics(sections::PageTextTable table, int dy);      // stored y + dy, moved
  void staticsAt(sections::PageTextTable table, int base);  // every row at one base y

  // The archive, read forward.
  const std::string& rec() const { return file.record(); }
  char type() const { return rec()[records::frame::Type.offset]; }
  bool readable() const { return file.ok(); }
  // The last record read belongs to the document being printed.
  bool ofDocument() const {
    return records::fieldOf(lastKey, records::previous::DocumentKey) ==
           records::fieldOf(header, records::previous::DocumentKey);
  }
  void readNext();
  // readNext inside a document: a read that fails short of the end fails the job.
  void readOn();

  PrintJobArea& job;
  PageHeading& heading;
  sections::DocumentFile file;
  std::string header = std::string(records::kLength, ' ');
  std::string lastKey = std::string(records::frame::Key.width, ' ');
  int docIndex = 0;
};

}  // namespace engine::previous
