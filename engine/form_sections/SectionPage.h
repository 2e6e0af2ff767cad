#pragma once
// The page state every form section shares, in the unified form and in the
// previous documents: the drawing operations, what the pages have used (rows
// against the row limit of the block being printed, the offsets every base y
// is moved by, the headings already on the page) and the document file with
// its current record. Every y a section draws is its base value converted
// with at().

#include <string>

#include "engine/core/Areas.h"
#include "engine/core/plans/SectionRows.h"
#include "engine/form_sections/DocumentFile.h"
#include "engine/form_sections/FormRecords.h"
#include "engine/form_sections/SectionDrawing.h"

namespace engine::sections {

class SectionPage : public SectionDrawing, public formrows::SectionRows {
 public:
  SectionPage(PrintJobArea& job, PageHeading& heading, char titleFlag, DocumentFile& file, DrawingStyle style)
      : SectionDrawing(job, style), job(job), heading(heading), titleFlag(titleFlag), file(file) {}

  // Opens the next page with its heading.
  void openPage() { writer_.openPage(heading, titleFlag); }
  // Sets the row limit and opens a new page when the rows used reach it.
  void checkPageBreak(int limit) {
    if (breakPage(limit)) openPage();
  }

  const std::string& rec() const { return file.record(); }
  char type() const { return rec()[records::frame::Type.offset]; }

  PrintJobArea& job;
  PageHeading& heading;
  char titleFlag;
  DocumentFile& file;
};

}  // namespace engine::sections
