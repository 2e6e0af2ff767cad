#pragma once
// The unit declaration form (1NB part II): two pages of one real-estate unit
// from an 'H' record, the record after it and up to two observation records.

#include <string>
#include <vector>

#include "engine/building_forms/FormFrame.h"
#include "engine/core/Areas.h"

namespace engine {

// block: 1400 bytes, four records of 350 (the 'H' record, the next one, and up
// to two 'L' records, blank where absent). Returns the result of the last core
// module called; success is told by the job's status.
int printForm1NBPart2(PrintJobArea& job, PageHeading& heading, const char* block);

namespace forms {

FormLayout form1NBPart2Layout();

// Rows of the C/2 floor lines, of section D's equipment and of page 2's grids.
inline constexpr int kFloorRows[4] = {2220, 2090, 1960, 1910};
inline constexpr int kEquipmentRows[10] = {920, 850, 780, 710, 640, 570, 500, 430, 360, 290};
inline constexpr int kFlooringRows[7] = {2240, 2140, 2040, 1960, 1880, 1800, 1720};
inline constexpr int kFlooringColumns[3] = {590, 760, 930};
inline constexpr int kDoorRows[4] = {1460, 1380, 1300, 1220};
inline constexpr int kDoorColumns[2] = {760, 930};

// The observations (900 bytes) broken into at most 14 lines of at most 47:
// a blank at the 48th place of a window is dropped, otherwise the line ends
// at its last blank, and a longer word is cut at 47. No line starts beyond 600.
std::vector<std::string> observationLines(std::string_view text);

}  // namespace forms

}  // namespace engine
