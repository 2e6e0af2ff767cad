#pragma once
// The rows of the metric pages, shared by their printer and the page counter,
// so that the total is the pages printed. A page holds 30 rows above the
// legend; a unit's heading with its first row of rooms takes five; every
// further row of rooms one. A further row starts at each record of the unit
// after its first and at each filled slot 4, 7, ..., 19 of a record: a unit
// filed as many sparse records takes a row for each of them.

#include <string_view>

#include "engine/core/records/Metric.h"

namespace engine::metric {

inline constexpr int kRowsPerPage = 30;
inline constexpr int kRoomSlots = static_cast<int>(records::metricdata::Rooms.count);
inline constexpr std::string_view kEmptyRoomSlot = " 0000000000000";

// Slot k (1 to 20) of a metric record: type, surface, height and the rest.
inline std::string_view roomSlot(std::string_view record, int k) {
  const records::SlotRun& rooms = records::metricdata::Rooms;
  return record.substr(rooms.first + rooms.width * static_cast<std::size_t>(k - 1), rooms.width);
}

// Whether filled slot k opens a row of its own (three rooms to a row).
inline bool opensRow(int k) { return k > 1 && (k - 1) % 3 == 0; }

// The rows used on the current page. Each step says whether a new page comes
// before what it adds.
class MetricRows {
 public:
  // A unit's heading and its first row.
  bool unitHeading() {
    rows_ += 5;
    if (rows_ < kRowsPerPage) return false;
    rows_ = 5;
    return true;
  }
  // A further row of the unit, which goes to the top of a new page.
  bool furtherRow() {
    if (++rows_ < kRowsPerPage) return false;
    rows_ = 0;
    return true;
  }

 private:
  int rows_ = 0;
};

}  // namespace engine::metric
