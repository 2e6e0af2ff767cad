#pragma once
// The pages of the previous documents: layout state shared by every section
// (rows used, row limit, the page and row offsets every base y is moved by),
// the small drawing operations and the sections themselves, one file each.
// Everything is drawn through the pass's page writer: the first failure is
// reported in the job area and every later call draws nothing.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Areas.h"
#include "engine/core/NZSB335P.h"
#include "engine/core/PageWriter.h"
#include "engine/core/records/PreviousDocument.h"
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

// Drawing operations; every text goes out as Windows-1252 bytes.
class PageDrawing {
 public:
  explicit PageDrawing(PrintJobArea& job) : writer_(job) {}

  bool failed() const { return writer_.failed(); }
  // A data failure: reported unless a failure is reported already.
  void fail(std::string_view message) { writer_.fail(message); }

  void font(const char* name, float size);
  void bold8() { font("Times-Bold", 8.0f); }
  void bold9() { font("Times-Bold", 9.0f); }
  void roman8() { font("Times-Roman", 8.0f); }
  void roman9() { font("Times-Roman", 9.0f); }
  // Up to the last non-blank byte (leading blanks kept), at most 150 bytes;
  // an all-blank text goes out as one blank.
  void text(std::string_view s, int x, int y);
  // A right-aligned number through shiftLeadingBlanks; all field.size()
  // bytes are sent, the dropped blanks at the end.
  void number(std::string_view field, int x, int y);
  // One static row as stored (trailing blanks included).
  void stored(std::string_view s, int x, int y);
  void box(const BoxSpec& b);
  // A box whose result is not tested.
  void boxUntested(const BoxSpec& b);

  // The line request: the last line or box set up, which later lines reuse.
  BoxSpec line{1, 0, 0, 0, 0};
  void horizontal();  // (x1, y1) to (x2, y1)
  void vertical();    // (x1, y1) to (x1, y2)
  void horizontal(int value, int x1, int x2, int y);
  void vertical(int value, int x, int y1, int y2);

 protected:
  PageWriter writer_;
};

class PreviousPages : public PageDrawing {
 public:
  PreviousPages(PrintJobArea& job, PageHeading& heading, std::filesystem::path file);

  // The pass over the listed documents; failures end up in the job area.
  void printAll(const std::vector<DocumentEntry>& entries);

  // Layout state, public for the sections and their tests.
  int at(int base) const { return base + pageOffset - rowOffset; }
  void checkPageBreak(int limit);
  // checkPageBreak for a block that prints no continuation note: the break is
  // taken at once. True when a new page was opened.
  bool takePageBreak(int limit);
  void startDocumentPage();
  void statics(uf::PageTextTable table, int dy);     // stored y + dy, moved
  void staticsAt(uf::PageTextTable table, int base); // every row at one base y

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

  // Record sequence.
  const std::string& rec() const { return file.record(); }
  char type() const { return rec()[records::frame::Type.offset]; }
  bool readable() const { return file.ok(); }
  bool ofDocument() const {
    return records::fieldOf(lastKey, records::previous::DocumentKey) ==
           records::fieldOf(header, records::previous::DocumentKey);
  }
  void readNext();
  void printDocument();

  // Holders.
  void printHolderBlock();

  // Units.
  void printUnitsHeading();
  void printUnitRow();
  void printUnitReference(std::size_t k);
  void printCommonUtility(std::size_t k);
  void closeReferenceBlock();
  void printAddressLine();
  void printAddressRecord();
  void collectUnitReferences();
  void collectCommonUtilities();
  void printReferenceBlock();
  void startUnit();
  void clearUnit();

  // Common parts, notes, deeds (the rest of the document).
  void printCommonParts();
  void printNotesSection();
  void printNotesText();
  void fillDeedReferences();
  void printDeedReferences();

  struct UnitReference {
    std::string section = "   ", sheet = "    ", parcel = std::string(10, ' '), subUnit = "    ";
  };
  struct CommonUtility {
    std::string operation = " ", section = "   ", sheet = "    ", parcel = std::string(10, ' '),
                subUnit = "    ";
  };
  // The unit's address entry: address 50, numbers 3 x 6, floors 3 x 4,
  // staircase 2, interior 3, lot 2, building 2.
  std::string address = std::string(89, ' ');
  std::string partKey = "    ";
  std::string unitNumber = "   ";  // the part number of partKey
  std::vector<UnitReference> references;
  std::vector<CommonUtility> utilities;
  int nextReference = 0, nextUtility = 0;
  int referenceRows = 0, utilityRows = 0;
  int referenceDrop = 0, utilityDrop = 0;
  int unitNextRowY = 0;
  bool addressLinePrinted = false;

  bool commonPartsEnded = false;
  int commonPartGroup = 0;
  std::string technician = std::string(16, ' ');
  std::vector<std::string> deeds = std::vector<std::string>(3, std::string(135, ' '));

 private:
  void holderFrame(bool company);
  std::string findPartnerName(const std::string& holder);
  BoxSpec holderBox_{1, 100, 2100, 2000, 1900};
};

// Parcel texts of the unit lists.
std::string mainRowParcel(std::string_view sheet, std::string_view nine);
std::string referenceParcel(std::string_view sheet, std::string_view nine);
// Leading zeros of the first eight bytes made blank; the ninth never changes.
std::string blankLeadingZeros(std::string_view nine);

}  // namespace engine::previous
