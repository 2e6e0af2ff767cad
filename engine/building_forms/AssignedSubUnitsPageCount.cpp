#include "engine/building_forms/AssignedSubUnitsPageCount.h"

#include <cstring>
#include <string>
#include <string_view>

#include "engine/building_forms/AssignedSubUnitsLayout.h"
#include "engine/core/DocumentReader.h"
#include "engine/core/WordWrap.h"
#include "engine/core/WorkFiles.h"
#include "engine/runtime/Files.h"

namespace engine {

using namespace sublist;

// Replays the list's vertical layout line by line; the list printer opens
// exactly these pages for the same file.
int countAssignedSubUnitPages(std::int32_t& count, char /*modeDigit*/, const char* /*mode*/, PrintJobArea& job) {
  count = 0;
  int result = 0;
  DocumentReader file(rt::resolveNoCase(WorkFiles(job).subUnitList()), kRecordLength);
  if (!isSafeNamePart(job.documentCode()) || !isSafeNamePart(std::string_view(job.kind, 1)) ||
      !file.open().successful()) {
    std::memcpy(job.status, "0001", 4);
    return result;
  }
  const std::string& line = file.record();
  rt::FileStatus s = file.readNext();
  if (s != rt::status::Ok) {
    std::memcpy(job.status, s == rt::status::AtEnd ? "0002" : "0001", 4);
    return result;
  }

  std::int32_t y = 0;
  bool started = false;
  std::string previousKey(16, ' ');
  int resume = 1;
  auto startPage = [&] {
    ++count;
    started = true;
    y = kPageTop - 50;
  };
  for (;;) {
    if (!started || y <= kPageFull) startPage();
    const std::string_view key = records::viewOf(line, records::subunitlist::ParcelKey);
    if (key != previousKey) {
      if (y < kNewGroupMinimum) startPage();
      if (y < kFirstLineUnderTop) y -= kInnerBlock;
      previousKey = key;
    }
    if (y == 2400) y = kFirstLineUnderTop;

    bool placed = false;
    bool full = false;
    int n = resume;
    const std::string_view description = records::viewOf(line, records::subunitlist::Description);
    if (!rt::isBlank(description)) {
      const WrapRequest request{{'0', '2', '8'}};
      static_assert(kDescriptionWidth == 28);
      char text[kWrapTextSize];
      std::memset(text, ' ', sizeof text);
      std::memcpy(text, description.data(), description.size());
      WrappedLines lines;
      std::memset(&lines, ' ', sizeof lines);
      result = wrapText(request, text, lines);
      for (; n <= 20; ++n) {
        if (rt::isBlank(std::string_view(lines.line[n - 1], 200))) break;
        if (y <= kPageFull) {
          full = true;
          break;
        }
        y -= kLineHeight;
        placed = true;
      }
    }
    if (!placed) y -= kLineHeight;
    if (full) {
      resume = n;
      continue;
    }
    resume = 1;
    s = file.readNext();
    if (s == rt::status::AtEnd) break;
    if (s != rt::status::Ok) {
      std::memcpy(job.status, "0001", 4);
      return result;
    }
  }
  y -= kEndMargin;
  if (y - kTechnicianRoom < kPageFull) ++count;
  return result;
}

}  // namespace engine
