#pragma once
// Layout state of one model's unified form and the document file it reads:
// rows used on the page, the row limit of the block being printed, how far the
// sections have moved down the page and the page shift of pages opened after
// the model's first one. Every y a section draws is its base value converted
// with at(): base - downOffset + pageShift.

#include <filesystem>

#include "engine/core/Areas.h"
#include "engine/core/DocumentReader.h"
#include "engine/core/records/Record.h"
#include "engine/unified_form/FormDrawing.h"

namespace engine::uf {


// The document data file as the form reads it: one current record (the 350
// bytes and six blanks).
class DocumentFile : public DocumentReader {
 public:
  explicit DocumentFile(std::filesystem::path path)
      : DocumentReader(std::move(path), records::kLength, records::kLength + 6) {}
};

class FormPage : public FormDrawing {
 public:
  FormPage(PrintJobArea& job, PageHeading& heading, char titleFlag, DocumentFile& file)
      : FormDrawing(job), job(job), heading(heading), titleFlag(titleFlag), file(file) {}

  int at(int base) const { return base - downOffset + pageShift; }
  void openModelPage();
  // Sets the row limit and opens a new page when the rows used reach it.
  void checkPageBreak(int limit);
  // checkPageBreak for a block that prints no continuation note: the break is
  // taken at once. True when a new page was opened.
  bool takePageBreak(int limit);
  // Reads the next record; a read that fails (neither a record nor the end of
  // the file) ends the form.
  void readNext();
  // The unit heading frame's upper and lower y before conversion.
  int unitsFrameTop() const { return framesMoved_ ? 2200 : 2150; }
  int unitsFrameBottom() const { return framesMoved_ ? 2100 : 2050; }

  PrintJobArea& job;
  PageHeading& heading;
  char titleFlag;
  DocumentFile& file;

  int rowsUsed = 0;
  int rowLimit = 0;
  int downOffset = 0;
  int pageShift = 0;
  bool pageBroken = false;
  bool holdersStripShown = false;
  bool unitsHeaderShown = false;

 private:
  bool framesMoved_ = false;
};

}  // namespace engine::uf
