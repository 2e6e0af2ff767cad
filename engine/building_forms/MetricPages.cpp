/*
 * Prints the metric pages of one model from the metric data file. run skips records up to the
 * first one with the model number, then printModel prints consecutive records: records sharing a
 * unit key form one unit, with a header, the cadastral identification looked up in the caller's
 * unit table, and rows of rooms. Positions are fixed y values less offset_, the running depth on
 * the page. When the rows object asks for a new page, pageBreak closes the open unit box and
 * reopens it on the next page. Mode "SA" prints a single blank page instead.
 */
#include "engine/building_forms/MetricPages.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "engine/building_forms/MetricPagesLayout.h"
#include "engine/core/DocumentReader.h"
#include "engine/core/WorkFiles.h"
#include "engine/core/page/PageWriter.h"
#include "engine/core/plans/MetricRows.h"
#include "engine/core/records/Metric.h"
#include "engine/core/text/NumberOverDenominator.h"
#include "engine/core/text/TextRules.h"
#include "engine/runtime/Files.h"

namespace engine {

namespace {

using namespace metric;
using records::Field;
namespace data = records::metricdata;
namespace entry = records::unitentry;
using rt::isBlank;

// Lives for one call of printMetricPages; the fields below carry the page position and the open
// unit box across records and page breaks.
class MetricPrinter {
 public:
  MetricPrinter(const char* mode, PrintJobArea& job, PageHeading& heading, const char* unitTable,
                const char* model)
      : mode_(mode, 2), job_(job), heading_(heading), unitTable_(unitTable), model_(model, 3), w_(job) {}

  void run();
  int returnCode() const { return returnCode_; }

 private:
  bool fail(std::string_view message) { return w_.fail(message); }
  bool font(const char* name) { return w_.font(name, 9.0f); }
  bool text(std::string_view field, std::int32_t x, std::int32_t y) { return w_.text(field, x, y); }
  bool number(std::string_view field, std::int32_t x, std::int32_t y) { return w_.number(field, x, y); }
  // Table output: only the last call's result counts.
  template <typename Items>
  bool table(const Items& items, std::size_t count, std::int32_t offset) {
    return w_.table(std::span(items).first(count), -offset);
  }
  bool openPage();
  void printModel(DocumentReader& file);
  bool unitHeader();
  bool identification(std::int32_t y);
  bool room(int k);
  bool pageBreak();
  void drawBox();
  void blankPage();
  std::string_view field(const Field& f) const { return records::viewOf(current_, f); }

  std::string_view mode_;
  PrintJobArea& job_;
  PageHeading& heading_;
  const char* unitTable_;
  std::string_view model_;
  int returnCode_ = 0;
  std::string current_;
  // Depth below the fixed positions. Each room row and each record adds 50, the end of a unit adds
  // 230, and a page break resets it to 0.
  std::int32_t offset_ = 0;
  MetricRows rows_;
  int column_ = 0;
  // Top edge and bottom edge of the box of the unit being printed, as drawn by drawBox.
  std::int32_t top_ = 0;
  std::int32_t lastRoomRow_ = 0;
  bool inUnit_ = false;
  bool topIsHeader_ = true;  // false for the part of a unit continued on a new page
  PageWriter w_;
};

// Nothing is drawn on a page whose opening failed: the status it left goes back.
bool MetricPrinter::openPage() {
  returnCode_ = 0;
  return w_.openPage(heading_, '0');
}

void MetricPrinter::run() {
  job_.setOk();
  std::memset(job_.message, ' ', sizeof job_.message);
  std::memcpy(heading_.mode, mode_.data(), 2);
  if (mode_ == "SA") return blankPage();

  // A failed name check is treated like a missing file.
  const bool safe = isSafeNamePart(job_.documentCode()) && isSafeNamePart(std::string_view(job_.kind, 1));
  const auto path = WorkFiles(job_).metricData();
  if (!safe || !rt::fileExists(path)) {
    // With mode "SP" a missing file leaves status "0000" and prints nothing.
    if (mode_ != "SP") fail("Archivio dei dati metrici assente");
    return;
  }
  DocumentReader file(rt::resolveNoCase(path), records::kLength);
  if (!file.open().successful()) return;
  for (;;) {
    const rt::FileStatus s = file.readNext();
    current_ = file.record();
    // Reaching the end without a record of the model prints nothing and keeps status "0000".
    if (s == rt::status::AtEnd) return;
    if (s != rt::status::Ok) {
      fail("Errore read archivio dati metrici");
      return;
    }
    if (field(data::ModelNumber) == model_) break;
  }
  printModel(file);
}

void MetricPrinter::printModel(DocumentReader& file) {
  if (!openPage()) return;
  if (!table(kLegend, kLegend.size(), 0)) return;
  // Set only after the first page has been opened, so they apply from the next opened page on.
  heading_.kind[0] = 'M';
  heading_.titleDigit[0] = '8';
  for (;;) {
    // The rows object decides whether the unit's header still fits on this page.
    if (rows_.unitHeading() && !pageBreak()) return;
    if (!unitHeader()) return;
    const std::string unitKey(field(data::UnitKey));
    rt::FileStatus s;
    for (;;) {
      column_ = 0;
      for (int k = 1; k <= kRoomSlots; ++k)
        if (!room(k)) return;
      s = file.readNext();
      current_ = file.record();
      // Each record of a unit pushes the next one 50 lower, even when it had no rooms.
      offset_ += 50;
      if (s != rt::status::Ok || field(data::UnitKey) != unitKey) break;
      // The unit's next record starts a row of its own.
      if (rows_.furtherRow() && !pageBreak()) return;
    }
    // A unit ends 230 below its last row: room for the box bottom and the gap before the next
    // unit.
    offset_ += 30;
    offset_ += 200;
    drawBox();
    inUnit_ = false;
    // The next unit is printed only while the record just read is still of this model; a read
    // error closes the box first and then fails.
    if (s == rt::status::Ok && field(data::ModelNumber) == model_) continue;
    if (s != rt::status::Ok && s != rt::status::AtEnd) fail("Errore su archivio dati metrici");
    return;
  }
}

bool MetricPrinter::unitHeader() {
  if (!font("Times-Bold") || !table(kUnitHeader, kUnitHeaderPrinted, offset_) || !font("Times-Roman"))
    return false;
  const std::string unit = blankLeadingZeros(field(data::UnitNumber));
  // Example: a unit number of "007" is sent as "  7". An all-blank number prints nothing.
  if (!isBlank(unit) && !number(unit, 400, 2500 - offset_)) return false;
  // With offset_ 0 the box top is at 2540, the unit number at 2500, the identification at 2450 and
  // the first rooms at 2300.
  top_ = 2540 - offset_;
  topIsHeader_ = true;
  // A unit without rooms closes its box where its first room row would stand.
  lastRoomRow_ = 2300 - offset_ - 20;
  inUnit_ = true;
  return identification(2450 - offset_);
}

bool MetricPrinter::identification(std::int32_t y) {
  if (!font("Times-Bold") || !text("Sezione:", 105, y) || !text("Foglio:", 400, y) ||
      !text("Particella:", 650, y) || !text("Subalterno:", 1000, y) || !font("Times-Roman"))
    return false;
  const std::string_view unit = field(data::UnitNumber);
  std::string_view found;
  for (std::size_t i = 0; i < entry::kEntries; ++i) {
    const std::string_view e(unitTable_ + entry::kLength * i, entry::kLength);
    // The table ends at the first entry with a blank part letter, or after entry::kEntries
    // entries.
    if (isBlank(records::viewOf(e, entry::PartLetter))) break;
    if (records::viewOf(e, entry::UnitNumber) == unit) {
      found = e;
      break;
    }
  }
  // A unit that is not in the table keeps only its labels.
  if (found.empty()) return true;
  auto of = [&](const Field& f) { return records::viewOf(found, f); };
  const std::string_view section = of(entry::Section), sheet = of(entry::Sheet), parcel = of(entry::Parcel),
                         subUnit = of(entry::SubUnit);
  auto code = [&](std::string_view f, std::int32_t x) {
    if (isBlank(f)) return true;
    return allDigits(f) ? number(blankLeadingZeros(f), x, y) : text(f, x, y);
  };
  if (!isBlank(section) && !text(section, 250, y)) return false;
  if (!code(sheet, 500)) return false;
  if (!isBlank(parcel)) {
    returnCode_ = 0;
    // The parcel always goes through numberOverDenominator and is right-aligned as a number,
    // whatever its content.
    if (!number(numberOverDenominator(parcel), 800, y)) return false;
  }
  return code(subUnit, 1200);
}

bool MetricPrinter::room(int k) {
  const std::string_view slot = roomSlot(current_, k);
  // An empty slot adds no column and does not open a row.
  if (slot == kEmptyRoomSlot) return true;
  if (opensRow(k)) {
    offset_ += 50;
    column_ = 0;
    if (rows_.furtherRow() && !pageBreak()) return false;
  }
  ++column_;
  const std::int32_t y = 2300 - offset_;
  lastRoomRow_ = y - 20;
  // Column 1 and 2 take their own positions, and every later column shares the third.
  const RoomColumn& c = kRoomColumns[column_ <= 2 ? column_ - 1 : 2];
  auto of = [&](const Field& f) { return records::viewOf(slot, f); };
  const char type = of(records::room::Type)[0];
  if (type != ' ') {
    const std::string_view category = field(data::Category);
    std::string_view t = of(records::room::Type);
    // Example: type 'A' in category "T2" prints "A1", and in category "A2" it prints "A". Type 'H'
    // always prints "A2".
    if (type == 'A' && (category == "T1" || category == "T2" || category == "T3" || category == "R4"))
      t = "A1";
    if (type == 'H') t = "A2";
    if (!text(t, c.type, y)) return false;
  }
  const std::string surface = blankLeadingZeros(of(records::room::Surface));
  if (!isBlank(surface) && !number(surface, c.surface, y)) return false;
  const std::string_view height = of(records::room::Height);
  // The comparison is between 4-byte strings, so "0120" gives "SI", while "0150" and "0000" give
  // nothing.
  if (height < "0150" && height != "0000" && !text("SI", c.note, y)) return false;
  return true;
}

void MetricPrinter::drawBox() {
  w_.lineUntested(1, 100, top_, 2000, top_);
  w_.lineUntested(1, 100, top_, 100, lastRoomRow_);
  w_.lineUntested(1, 2000, top_, 2000, lastRoomRow_);
  w_.lineUntested(1, 100, lastRoomRow_, 2000, lastRoomRow_);
  // The line under the header is drawn only in a box that opens with its header, not in a part
  // continued on a new page.
  if (topIsHeader_) w_.lineUntested(0, 100, top_ - 100, 2000, top_ - 100);
}

// A unit cut by the page end gets its box closed there; its part on the new
// page is framed from just above its first room row.
bool MetricPrinter::pageBreak() {
  if (inUnit_) drawBox();
  offset_ = 0;
  // The legend is printed on every new page before any row.
  if (!openPage() || !table(kLegend, kLegend.size(), 0)) return false;
  if (inUnit_) {
    // The continued part's box starts 40 above the first row at 2300.
    top_ = 2340;
    topIsHeader_ = false;
    // Closed at its first row should the record to come have no rooms.
    lastRoomRow_ = 2300 - 20;
  }
  return true;
}

void MetricPrinter::blankPage() {
  heading_.reset();
  heading_.kind[0] = 'M';
  heading_.titleDigit[0] = '8';
  std::memcpy(heading_.mode, "SA", 2);
  if (!openPage()) return;
  if (!w_.box(kBlankPageFrame)) return;
  if (!table(kLegend, kLegend.size(), 0) || !table(kUnitHeader, kUnitHeader.size(), 0)) return;
  // Only the result of the last send reaches w_.check.
  int result = 1;
  for (int r = 0; r < kBlankRows; ++r)
    for (std::int32_t x : kBlankFieldColumns) result = w_.send("_______", x, 2250 - 50 * r);
  w_.check(result);
}

}  // namespace

int printMetricPages(const char* mode, PrintJobArea& job, PageHeading& heading, const char* unitTable,
                     const char* modelNumber) {
  MetricPrinter printer(mode, job, heading, unitTable, modelNumber);
  printer.run();
  // The status in `job` tells success or failure; the return is the last module result.
  return printer.returnCode();
}

}  // namespace engine
