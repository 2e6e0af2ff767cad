#pragma once
// The metric-data pages of one model, from OUT/NM<kind><code>.DAT: every unit
// of the model with its cadastral identification and its rooms, three to a
// row, and the legend of the room types at the foot of every page.

#include "engine/core/Areas.h"

namespace engine {

// mode: 3 characters, "SA" prints one blank metric page, "SP" makes a missing
// file silent. unitTable: up to 999 entries of 27 characters, ended by the
// first entry whose part letter (offset 3) is blank. modelNumber: 3 digits.
// Status "0000" on success (also when nothing was printed), else "0001" with
// a message. Returns the result of the last core module called.
int printMetricPages(const char* mode, PrintJobArea& job, PageHeading& heading, const char* unitTable,
                     const char* modelNumber);

}  // namespace engine
