/*
 * Prints the list of assigned sub-units from the list file, one row per record, grouped by parcel
 * key, and closes it with the technician's block. printAssignedSubUnits copies the caller's fields
 * into a PrintJobArea and PageHeading, runs a ListPrinter over them, then copies them back.
 * ListPrinter::run reads the records, and printLine places each one, opening a heading block or a
 * new page whenever the key changes. ListPlan, which the page count also uses, decides every y
 * position and every page break. In mode "SA" only the headings and the technician block are
 * drawn, and no file is read.
 */
#include "engine/building_forms/AssignedSubUnits.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/building_forms/AssignedSubUnitsPlan.h"
#include "engine/core/Areas.h"
#include "engine/core/DocumentReader.h"
#include "engine/core/WorkFiles.h"
#include "engine/core/page/PageWriter.h"
#include "engine/core/register/ProvinceTable.h"
#include "engine/core/text/BlankSqueeze.h"
#include "engine/core/text/NumberOverDenominator.h"
#include "engine/core/text/TextRules.h"
#include "engine/runtime/Files.h"

namespace engine {

namespace {

using namespace sublist;

// The list's blank shift.
constexpr int kListBlankShift = 16;

using rt::isBlank;
namespace line = records::subunitlist;
// The technician's fields are views of the caller's fixed-width buffers, with qualification 2,
// register number 5 and province 2 as set in printAssignedSubUnits. name stays a writable pointer
// so that technicianBlock can write the joined name into the caller's buffer.
struct Technician {
  char* name;  // 44, rewritten with the joined name
  std::string_view qualification;
  std::string_view registerNumber;
  std::string_view registerProvince;
};

// One line of the list file.
struct ListLine {
  std::string_view r;
  std::string_view get(const records::Field& f) const { return records::viewOf(r, f); }
  std::string_view key() const { return get(line::ParcelKey); }
  std::string_view section() const { return get(line::Section); }
  std::string_view sheet() const { return get(line::Sheet); }
  std::string_view parcel() const { return get(line::Parcel); }
  std::string_view subUnit() const { return get(line::SubUnit); }
  std::string_view address() const { return get(line::Address); }
  std::string_view houseNumber() const { return get(line::HouseNumber); }
  // The Floors field repeats, so floor i starts width*i bytes after the first; callers use i from
  // 0 to 2 only.
  std::string_view floor(int i) const {
    return r.substr(line::Floors.first + line::Floors.width * static_cast<std::size_t>(i),
                    line::Floors.width);
  }
  std::string_view staircase() const { return get(line::Staircase); }
  std::string_view interior() const { return get(line::Interior); }
  std::string_view description() const { return get(line::Description); }
  std::string_view surveyNumber() const { return get(line::SurveyNumber); }
  std::string_view surveyDate() const { return get(line::SurveyDate); }
};

// The floors joined with "-": 0001, 0002 and blank give 1-2.
std::string floorsText(const ListLine& l) {
  auto floor = [](std::string_view f) {
    return allDigits(f) ? std::string(rt::trimRight(squeezeBlanks(blankLeadingZeros(f, 3), 4)))
                        : std::string(f);
  };
  std::string text;
  if (!isBlank(l.floor(0))) text = floor(l.floor(0));
  // Each non-blank second or third floor is appended after a dash, whatever the text so far holds.
  for (int i = 1; i < 3; ++i) {
    if (isBlank(l.floor(i))) continue;
    text = std::string(upToTwoBlanks(text)) + "-" + floor(l.floor(i));
  }
  return std::string(upToTwoBlanks(text));
}

// Draws the list through one PageWriter and one ListPlan. run drives pages and records, printLine
// places a record, and the drawing helpers write at plan_.y. Every drawing step returns false on
// its first failed write, and its caller stops at once.
class ListPrinter {
 public:
  ListPrinter(PrintJobArea& job, PageHeading& heading, const Technician& technician)
      : job_(job),
        heading_(heading),
        technician_(technician),
        w_(job, {msg::kListTextFailed, msg::kListFontFailed}) {}

  void run();
  int returnCode() const { return returnCode_; }

 private:
  bool blankForm() const { return std::string_view(heading_.mode, 2) == "SA"; }
  bool font(const char* name, const char* type = "Times-Bold") { return w_.font(name, 8.0f, type); }
  bool insert(const char* text, std::int32_t x, std::int32_t y) { return w_.exact(text, x, y); }
  bool putText(std::string_view field, std::int32_t x, std::int32_t y) { return w_.text(field, x, y, 150); }
  bool putNumber(std::string_view field, std::int32_t x, std::int32_t y) {
    return w_.number(field, x, y, kListBlankShift, 150);
  }
  bool box(const BoxSpec& b) { return w_.box(b); }
  void line(int lv, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    w_.lineUntested(lv, x1, y1, x2, y2);
  }
  bool openPage();
  bool columnHeadings();
  bool groupValues(const ListLine& l, bool repeated);
  bool printLine(const ListLine& l);
  bool lineFields(const ListLine& l);
  bool description(const ListLine& l);
  bool endPage(bool last);
  void listFrame();
  bool technicianBlock();
  bool technicianLines(std::int32_t yt);
  void takeCopies(const ListLine& l) {
    surveyNumber_ = l.surveyNumber();
    surveyDate_ = l.surveyDate();
  }

  PrintJobArea& job_;
  PageHeading& heading_;
  Technician technician_;
  // Set to 0 by openPage and by some field steps; wrapDescription stores its wrap result here, and
  // printAssignedSubUnits returns it.
  int returnCode_ = 0;
  ListPlan plan_;
  // y of the group row under the latest heading block, where groupValues prints section, sheet and
  // parcel.
  std::int32_t groupRowY_ = 0;
  // True once column headings are on the page. technicianBlock clears it when it needs a page of
  // its own, and otherwise uses it to draw the side rules only down to the block.
  bool headings_ = false;
  PageWriter w_;
  // Sixteen blanks, so the first record starts a group unless its key is blank as well.
  std::string previousKey_ = std::string(16, ' ');
  std::string surveyNumber_ = std::string(8, ' ');
  std::string surveyDate_ = std::string(8, ' ');
  // The wrapped description line to resume from; it is above 1 only while a description spills
  // onto the next page.
  int resumeLine_ = 1;
};

// A page whose opening failed gets nothing drawn on it: the failure goes back
// to the caller with the status the page opening left.
bool ListPrinter::openPage() {
  returnCode_ = 0;
  return w_.openPage(heading_, '0', true);
}

// Draws a heading block at y0 = plan_.y. Group labels go at y0 and column labels 100 lower;
// outside the blank form it then moves one line down for the group row. Example at the page top,
// y0 2450: labels at 2450 and 2350, rules at 2390 and 2340, group row at 2400, group separators
// from 2390 to 2490, and column separators from 2340 to 2390.
bool ListPrinter::columnHeadings() {
  const std::int32_t y0 = plan_.y;
  headings_ = true;
  if (!font("Times-Roman", "TrueType")) return false;
  for (const auto& t : kGroupLabels)
    if (!putText(t.text, t.x, y0 - t.y)) return false;
  // Only a block above 2400, the page-top one, gets its upper rule at the fixed 2390; a block
  // lower down gets it 40 above its labels.
  if (y0 > 2400)
    line(0, 50, 2390, 2050, 2390);
  else
    line(1, 50, y0 + 40, 2050, y0 + 40);
  for (const auto& t : kColumnLabels)
    if (!putText(t.text, t.x, y0 - t.y)) return false;
  line(0, 50, y0 - 110, 2050, y0 - 110);
  // The extra rule 60 under the labels is left out for blocks from 2300 up, such as the one at the
  // page top.
  if (y0 < 2300) line(0, 50, y0 - 60, 2050, y0 - 60);
  if (!font("Times-Roman")) return false;
  if (!blankForm()) {
    if (!font("Times-Bold")) return false;
    plan_.line();
    groupRowY_ = plan_.y;
    if (allDigits(surveyNumber_) && !allChar(surveyNumber_, '0') &&
        !putNumber("n. " + blankLeadingZeros(surveyNumber_, 7), 1560, plan_.y))
      return false;
    if (!allChar(surveyDate_, '0') && !isBlank(surveyDate_)) {
      if (!putText(slashedDate(surveyDate_), 1850, plan_.y)) return false;
    }
    const std::string_view municipality(heading_.municipality, 25);
    if (!isBlank(municipality) && !allChar(municipality, '0') && !putText(municipality, 70, plan_.y))
      return false;
  }
  if (!font("Times-Roman")) return false;
  if (!box(kPageTopRule)) return false;
  // Outside the blank form plan_.y is now the group row, one line under y0, and both separator
  // sets hang from it.
  for (BoxSpec b : kGroupSeparators) {
    b.y1 = plan_.y + 90 - b.y1;
    b.y2 = plan_.y + 90 - b.y2;
    if (!box(b)) return false;
  }
  for (BoxSpec b : kColumnSeparators) {
    b.y1 = plan_.y - b.y1;
    b.y2 = plan_.y - b.y2;
    if (!box(b)) return false;
  }
  return true;
}

// Section, sheet and parcel of a group at the row of the latest heading block.
bool ListPrinter::groupValues(const ListLine& l, bool repeated) {
  const std::int32_t y = groupRowY_;
  const std::string_view section = l.section();
  if (allDigits(section)) {
    if (!putNumber(blankLeadingZeros(section, 2), 950, y)) return false;
  } else if (!isBlank(section) && !putText(section, 900, y)) {
    return false;
  }
  const std::string_view sheet = l.sheet();
  if (allDigits(sheet) ? !putNumber(blankLeadingZeros(sheet, 3), 1100, y) : !putText(sheet, 1100, y))
    return false;

  const std::string_view parcel = l.parcel();
  // An all-blank parcel prints nothing, as one of zeros.
  if (parcel == "000000000" || isBlank(parcel)) return true;
  std::string text(10, ' ');
  // A sheet starting with P* or V* prints the parcel as it stands. On a continuation page
  // (repeated) it prints only the digits from position 3 on, with leading zeros blanked, in the
  // same columns. Any other sheet gets the number-over-denominator form.
  if (sheet.substr(0, 2) == "P*" || sheet.substr(0, 2) == "V*") {
    if (repeated)
      text.replace(3, 6, blankLeadingZeros(parcel.substr(3), 5));
    else
      text.replace(0, 9, parcel);
  } else {
    text = numberOverDenominator(parcel);
    returnCode_ = 0;
  }
  return putNumber(text, 1280, y);
}

// All-digit values go through putNumber with leading zeros blanked. Other non-blank values are
// printed as text a little to the left, for example stair at 1325 against 1330 and interior at
// 1412 against 1415.
bool ListPrinter::lineFields(const ListLine& l) {
  const std::int32_t y = plan_.y;
  const std::string_view sub = l.subUnit();
  if (allDigits(sub)) {
    if (!putNumber(blankLeadingZeros(sub, 3), 45, y)) return false;
  } else if (!isBlank(sub) && !putText(sub, 45, y)) {
    return false;
  }
  std::string address(l.address());
  if (!isBlank(address)) {
    // An address with text past column 45 is cut to 42 characters plus "...", which keeps the
    // printed width at 45.
    if (!isBlank(address.substr(45, 5))) address.replace(42, 3, "...");
    if (!putText(std::string_view(address).substr(0, 45), 135, y)) return false;
  }
  std::string house(l.houseNumber());
  if (allDigits(house)) house = blankLeadingZeros(house, 5);
  if (!isBlank(house)) {
    const std::string squeezed = squeezeBlanks(house, 6);
    returnCode_ = 0;
    if (!putText(std::string_view(squeezed).substr(0, 6), 975, y)) return false;
  }
  const std::string floors = floorsText(l);
  if (!isBlank(floors) && !putText(floors, 1100, y)) return false;
  const std::string_view stair = l.staircase();
  if (allDigits(stair)) {
    if (!putNumber(blankLeadingZeros(stair, 1), 1330, y)) return false;
  } else if (!isBlank(stair) && !putText(stair, 1325, y)) {
    return false;
  }
  const std::string_view interior = l.interior();
  if (allDigits(interior)) {
    if (!putNumber(blankLeadingZeros(interior, 2), 1415, y)) return false;
  } else if (!isBlank(interior) && !putText(interior, 1412, y)) {
    return false;
  }
  return true;
}

// The description from the resume line on, while the page has room; the rest
// waits for the next page, where the whole line is printed again.
bool ListPrinter::description(const ListLine& l) {
  return plan_.description(
      wrapDescription(l.description(), returnCode_), resumeLine_,
      [&](std::string_view row, std::int32_t y) { return putText(row.substr(0, 150), 1500, y); });
}

// takeCopies comes first so that any page or heading block opened here shows this line's survey
// number and date. A new key below 600 starts a page; below 2300 it gets its own heading block,
// and the line goes 150 under that block's top. Example: a key change at 1200 draws headings at
// 1200, the group row at 1150 and the line at 1050.
bool ListPrinter::printLine(const ListLine& l) {
  takeCopies(l);
  if (!font("Times-Bold")) return false;
  if (l.key() != previousKey_) {
    if (plan_.groupNeedsPage()) {
      if (!endPage(false)) return false;
      plan_.pageTop();
      if (!openPage() || !columnHeadings()) return false;
    }
    if (plan_.groupNeedsHeadings()) {
      const std::int32_t y0 = plan_.y;
      if (!columnHeadings()) return false;
      plan_.groupHeadings(y0);
    }
    if (!font("Times-Bold") || !groupValues(l, false)) return false;
    previousKey_ = l.key();
  }
  plan_.lineStart();
  return lineFields(l) && description(l);
}

void ListPrinter::listFrame() {
  line(1, 50, 2490, 50, 250);
  line(1, 2050, 2490, 2050, 250);
  line(1, 50, 250, 2050, 250);
}

// On the list form, y first drops 10 below the last line; the last page then goes to
// technicianBlock, and every other page is framed.
bool ListPrinter::endPage(bool last) {
  if (!blankForm()) plan_.listEnd();
  if (!font("Times-Roman")) return false;
  if (last) return technicianBlock();
  listFrame();
  return true;
}

// The blank form gets labels and rules at absolute positions. Otherwise the block needs 200 below
// plan_.y without going under 300. Without that room the list page is framed and a page is opened
// without column headings. The labels hang from yt, 50 under the base line yb.
bool ListPrinter::technicianBlock() {
  if (blankForm()) {
    for (const auto& t : kTechnicianLabels)
      if (!putText(t.text, t.x, t.y)) return false;
    for (const BoxSpec& b : kTechnicianRules)
      if (!box(b)) return false;
    return true;
  }
  if (plan_.technicianNeedsPage()) {
    headings_ = false;
    listFrame();
    plan_.pageTop();
    if (!openPage()) return false;
  }
  const std::int32_t yb = plan_.y;
  const std::int32_t yt = yb - 50;
  for (const auto& t : kTechnicianLabels)
    if (!putText(t.text, t.x, yt - t.y)) return false;

  // Surname (24) and given name (20) joined by one blank.
  std::string joined(upToTwoBlanks(std::string_view(technician_.name, 24)));
  joined += ' ';
  joined += upToTwoBlanks(std::string_view(technician_.name + 24, 20));
  // The joined name overwrites the caller's 44 bytes, and technicianLines reads it back from
  // there.
  moveField(technician_.name, 44, joined);

  if (!font("Times-Bold") || !technicianLines(yt)) return false;
  char fiscal[17];
  std::memcpy(fiscal, heading_.fiscalCode, 16);
  fiscal[16] = '\0';
  if (!insert(fiscal, 300, yt - 180)) return false;
  plan_.y = yb;
  for (BoxSpec b : kTechnicianRules) {
    b.y1 = yb - b.y1;
    b.y2 = yb - b.y2;
    if (!box(b)) return false;
  }
  // On a page that also holds the list, the side rules run only down to the block's bottom, 200
  // under yb.
  if (headings_) {
    line(1, 50, 2490, 50, yb - 200);
    line(1, 2050, 2490, 2050, yb - 200);
  }
  return true;
}

// Example: code 03 with a province found in the table whose office is not CR gives the provincial
// register text, two blanks, the province name, " n. " and the number with leading zeros blanked.
// With no matching code, the name line starts with a blank and the register line stays empty.
bool ListPrinter::technicianLines(std::int32_t yt) {
  std::string provinceName(25, ' ');
  std::string office = "  ";
  // A province not in the table is taken as a blank one.
  if (!isBlank(technician_.registerProvince))
    if (const ProvinceRow* row = provinceTable112().findByAbbreviation(technician_.registerProvince)) {
      provinceName = row->name25();
      office = row->office;
    }
  const ProfessionalTitle* title = nullptr;
  for (const auto& t : kProfessionalTitles)
    if (t.code == technician_.qualification) title = &t;

  std::string nameLine(title ? upToTwoBlanks(title->shortTitle) : std::string_view());
  nameLine += ' ';
  nameLine += upToTwoBlanks(std::string_view(technician_.name, 44));
  if (!insert(nameLine.c_str(), 300, yt - 100)) return false;

  std::string registerLine;
  // Titles with an empty provinceRegister, codes 07 to 12, get the public-employee sentence
  // instead of a register.
  if (title && !title->provinceRegister.empty()) {
    registerLine = upToTwoBlanks(office == "CR" ? title->districtRegister : title->provinceRegister);
    registerLine += "  ";
    registerLine += upToTwoBlanks(provinceName);
    registerLine += " n. ";
    registerLine += blankLeadingZeros(technician_.registerNumber, 4);
  } else if (title) {
    registerLine =
        "IN QUALITA' DI " + std::string(title->profession) + " DIPENDENTE DELLA PUBBLICA AMMINISTRAZIONE";
  }
  registerLine.resize(std::min<std::size_t>(registerLine.size(), 149));
  return insert(registerLine.c_str(), 60, yt - 140);
}

// current is the reader's record, refilled by each readNext, so a fresh ListLine view of it is
// built each time it is used.
void ListPrinter::run() {
  if (blankForm()) {
    plan_.y = 0;
    if (columnHeadings()) endPage(true);
    return;
  }
  DocumentReader file(rt::resolveNoCase(WorkFiles(job_).subUnitList()), kRecordLength);
  // The document code and kind go into the file name, so both must pass isSafeNamePart before the
  // file is opened.
  if (!isSafeNamePart(job_.documentCode()) || !isSafeNamePart(std::string_view(job_.kind, 1)) ||
      !file.open().successful()) {
    job_.setStatus(jobstatus::Failed);
    return;
  }
  const std::string& current = file.record();
  const rt::FileStatus first = file.readNext();
  if (first == rt::status::AtEnd) {
    job_.setStatus(jobstatus::NothingToPrint);
    return;
  }
  if (first != rt::status::Ok) {
    job_.setStatus(jobstatus::Failed);
    return;
  }
  plan_.pageTop();
  if (!openPage()) return;
  takeCopies(ListLine{current});
  if (!columnHeadings()) return;
  for (;;) {
    // On a full page the current record moves to a fresh page. If it continues the previous group,
    // the group row is repeated in its continuation form and the headings keep the earlier survey
    // copies.
    if (plan_.pageFull()) {
      if (!endPage(false)) return;
      plan_.pageTop();
      if (!openPage()) return;
      const ListLine next{current};
      const bool sameGroup = next.key() == previousKey_;
      if (!sameGroup) takeCopies(next);
      if (!columnHeadings()) return;
      if (sameGroup && !(font("Times-Bold") && groupValues(next, true))) return;
    }
    if (!printLine(ListLine{current})) return;
    // A description cut by the page end repeats the same record without reading, so pageFull
    // breaks the page and printing resumes at resumeLine_.
    if (plan_.continued) continue;
    const rt::FileStatus s = file.readNext();
    if (s == rt::status::Ok) continue;
    if (s == rt::status::AtEnd) {
      endPage(true);
      return;
    }
    // A read error marks the job Failed and closes the page without the technician block.
    job_.setStatus(jobstatus::Failed);
    endPage(false);
    return;
  }
}

}  // namespace

// Each field is copied in by its width with no terminator expected. After the run it is copied
// back, so whatever the printer left in the job and heading reaches the caller.
int printAssignedSubUnits(char* folder, char* screenSetPrefix, char* kind, char* code, char* reserved,
                          char* message, char* status, char* screenError, char* municipality, char* province,
                          char* pageNumber, char* pageTotal, char* section, char* headingKind,
                          char* titleDigit, char* checkCode, char* fiscalCode, char* mode, char* pageOpen,
                          char* technicianName, char* qualification, char* registerNumber,
                          char* registerProvince) {
  PrintJobArea job;
  PageHeading heading;
  struct Field {
    char* param;
    char* own;
    std::size_t width;
  };
  const Field fields[] = {
      {folder, job.folder, 256},
      {screenSetPrefix, job.screenSetPrefix, 3},
      {kind, job.kind, 1},
      {code, job.code, 3},
      {reserved, job.reserved, 1},
      {message, job.message, 170},
      {status, job.status, 4},
      {screenError, job.errorNumber, 4},
      {municipality, heading.municipality, 25},
      {province, heading.province, 25},
      {pageNumber, heading.pageNumberBytes, 4},
      {pageTotal, heading.pageTotalBytes, 4},
      {section, heading.section, 25},
      {headingKind, heading.kind, 1},
      {titleDigit, heading.titleDigit, 1},
      {checkCode, heading.checkCode, 9},
      {fiscalCode, heading.fiscalCode, 16},
      {mode, heading.mode, 2},
      {pageOpen, heading.pageOpen, 1},
  };
  for (const Field& f : fields) std::memcpy(f.own, f.param, f.width);

  const Technician technician{technicianName, std::string_view(qualification, 2),
                              std::string_view(registerNumber, 5), std::string_view(registerProvince, 2)};
  ListPrinter printer(job, heading, technician);
  printer.run();

  for (const Field& f : fields) std::memcpy(f.param, f.own, f.width);
  return printer.returnCode();
}

}  // namespace engine
