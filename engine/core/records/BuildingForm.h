#pragma once
// The building-form records (types 'B', 'H', 'L', 'M', 'O' and 'P'): the
// driver and the page counter touch only the frame and the mark below; every
// other field is read by the building-form printers.

#include "engine/core/records/Record.h"

namespace engine::records {

namespace buildingform {
// In the third record of an 'M' group: all blank when the group's further
// records are the 'O' records found after three more records.
inline constexpr Field ContinuationMark{"ContinuationMark", 18, 3};
}  // namespace buildingform

}  // namespace engine::records
