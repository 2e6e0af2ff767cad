#pragma once
// What a previous document's pages have used, shared by every section: rows
// used against the row limit of the block being printed, the row offset every
// base y is moved up by, the page offset of pages opened by the page break,
// the headings already on the page; and the archive with its current record.
// Every y a section draws is its base value converted with at().

#include <cstddef>
#include <filesystem>
#include <string>

#include "engine/core/Areas.h"
#include "engine/core/records/PreviousDocument.h"
#include "engine/previous_documents/PageDrawing.h"
#include "engine/unified_form/FormPage.h"
#include "engine/unified_form/PageTexts.h"

namespace engine::previous {

// Row limits of the sections.
inline constexpr int kHoldersLimit = 41;
inline constexpr int kUnitsLimit = 43;
inline constexpr int kCommonPartsLimit = 42;
inline constexpr int kNotesLimit = 40;
inline constexpr int kDeedsLimit = 39;

// One entry of the list of previous documents: kind letter, code, model (7 bytes).
using DocumentEntry = std::string;

class PreviousPage : public PageDrawing {
 public:
  PreviousPage(PrintJobArea& job, PageHeading& heading, std::filesystem::path file)
      : PageDrawing(job), job(job), heading(heading), file(std::move(file)) {}

  int at(int base) const { return base + pageOffset - rowOffset; }
  void startDocumentPage();
  // Sets the row limit and opens a new page when the rows used reach it.
  void checkPageBreak(int limit);
  // checkPageBreak for a block that prints no continuation note: the break is
  // taken at once. True when a new page was opened.
  bool takePageBreak(int limit);
  void statics(uf::PageTextTable table, int dy);      // stored y + dy, moved
  void staticsAt(uf::PageTextTable table, int base);  // every row at one base y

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
  uf::DocumentFile file;
  std::string header = std::string(records::kLength, ' ');
  std::string lastKey = std::string(records::frame::Key.width, ' ');
  int docIndex = 0;

  int rowsUsed = 0;
  int rowLimit = 0;
  int rowOffset = 0;
  int pageOffset = 0;
  bool holdersHeadingDone = false;
  bool unitsHeadingDone = false;
  bool commonPartsHeadingDone = false;
  bool newPage = false;
};

}  // namespace engine::previous
