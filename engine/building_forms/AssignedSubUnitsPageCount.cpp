/*
 * Counts the pages the sub-unit list will take by running the printer's ListPlan steps over every
 * record while drawing nothing. Each page opened adds one, and one more page is counted when the
 * technician's block lacks room after the last line.
 */
#include "engine/building_forms/AssignedSubUnitsPageCount.h"

#include <string>
#include <string_view>

#include "engine/building_forms/AssignedSubUnitsPlan.h"
#include "engine/core/DocumentReader.h"
#include "engine/core/WorkFiles.h"
#include "engine/runtime/Files.h"

namespace engine {

using namespace sublist;

// Walks the list's page plan line by line, drawing nothing.
int countAssignedSubUnitPages(std::int32_t& count, char /*modeDigit*/, const char* /*mode*/,
                              PrintJobArea& job) {
  count = 0;
  int result = 0;
  DocumentReader file(rt::resolveNoCase(WorkFiles(job).subUnitList()), kRecordLength);
  if (!isSafeNamePart(job.documentCode()) || !isSafeNamePart(std::string_view(job.kind, 1)) ||
      !file.open().successful()) {
    job.setStatus(jobstatus::Failed);
    return result;
  }
  const std::string& line = file.record();
  rt::FileStatus s = file.readNext();
  if (s != rt::status::Ok) {
    job.setStatus(s == rt::status::AtEnd ? jobstatus::NothingToPrint : jobstatus::Failed);
    return result;
  }

  ListPlan plan;
  bool started = false;
  std::string previousKey(16, ' ');
  int resume = 1;
  // Matches the printer's page opening: page top plus the line its column headings take, which
  // leaves y at 2400.
  auto startPage = [&] {
    ++count;
    started = true;
    plan.pageOpened();
  };
  for (;;) {
    if (!started || plan.pageFull()) startPage();
    const std::string_view key = records::viewOf(line, records::subunitlist::ParcelKey);
    if (key != previousKey) {
      if (plan.groupNeedsPage()) startPage();
      if (plan.groupNeedsHeadings()) plan.groupHeadings(plan.y);
      previousKey = key;
    }
    plan.lineStart();
    plan.description(wrapDescription(records::viewOf(line, records::subunitlist::Description), result),
                     resume, [](std::string_view, std::int32_t) { return true; });
    // A description cut by the page end repeats the same record, as the printer does.
    if (plan.continued) continue;
    s = file.readNext();
    if (s == rt::status::AtEnd) break;
    // A read error sets Failed and returns with the pages counted so far.
    if (s != rt::status::Ok) {
      job.setStatus(jobstatus::Failed);
      return result;
    }
  }
  plan.listEnd();
  if (plan.technicianNeedsPage()) ++count;
  return result;
}

}  // namespace engine
