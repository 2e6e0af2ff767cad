#pragma once
// The metric data file's records ("NM<kind><code>.DAT", 350 bytes): a unit's
// rooms, twenty to a record; and the table of the model's units that the
// driver passes to the metric pages, 27 bytes an entry.

#include <cstddef>

#include "engine/core/records/Record.h"

namespace engine::records {

namespace metricdata {
inline constexpr Field UnitKey{"unitKey", 0, 11};  // a unit's records share it
inline constexpr Field ModelNumber = frame::ModelNumber;
inline constexpr Field UnitNumber{"unitNumber", 8, 3};
inline constexpr Field Category{"category", 17, 2};  // "T1", "T2", "T3", "R4": type A prints "A1"
inline constexpr SlotRun Rooms{"rooms", 19, 20, 14};
inline constexpr Field kFields[] = {UnitKey, ModelNumber, UnitNumber, Category};
}  // namespace metricdata

namespace room {                            // a slot of the run above
inline constexpr Field Type{"type", 0, 1};  // 'A' to 'F', 'H' prints "A2"; blank: none
inline constexpr Field Surface{"surface", 1, 5};
inline constexpr Field Height{"height", 6, 4};  // cm
inline constexpr Field MaxHeight{"maxHeight", 10, 4};
}  // namespace room

// An entry of the model's unit table, filled from the unit records ('3').
namespace unitentry {
inline constexpr std::size_t kLength = 27;
inline constexpr std::size_t kEntries = 999;
inline constexpr Field ModelNumber{"modelNumber", 0, 3};
inline constexpr Field PartLetter{"partLetter", 3, 1};  // blank: the table ends
inline constexpr Field UnitNumber{"unitNumber", 4, 3};
inline constexpr Field Section{"section", 7, 3};
inline constexpr Field Sheet{"sheet", 10, 4};
inline constexpr Field Parcel{"parcel", 14, 9};  // number (5) and denominator (4)
inline constexpr Field SubUnit{"subUnit", 23, 4};
inline constexpr Field kFields[] = {ModelNumber, PartLetter, UnitNumber, Section, Sheet, Parcel, SubUnit};
}  // namespace unitentry

}  // namespace engine::records
