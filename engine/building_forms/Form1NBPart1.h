#pragma once
// The building form 1NB part I: two pages of one urban building from a 'B'
// record (page 1) and the record after it (page 2).

#include "engine/building_forms/FormFrame.h"
#include "engine/core/Areas.h"

namespace engine {

// block: 700 bytes, the 'B' record and the next one. Returns the result of the
// last core module called; success is told by the job's status.
int printForm1NBPart1(PrintJobArea& job, PageHeading& heading, const char* block);

namespace forms {

FormLayout form1NBPart1Layout();

// The y of the nine exposure rows of the façade grid, and the x of its four
// façades (row 9 has no box on façade 1).
inline constexpr int kExposureRows[9] = {1100, 1050, 1000, 930, 830, 750, 680, 550, 500};
inline constexpr int kFacadeX[4] = {1550, 1670, 1780, 1900};

}  // namespace forms

}  // namespace engine
