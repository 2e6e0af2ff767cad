#pragma once
// Counts in advance the pages the sub-unit list will take, drawing nothing.

#include <cstdint>

#include "engine/core/Areas.h"

namespace engine {

// count: 0 at entry, then the pages. The mode digit and mode are not consulted.
// job: folder, kind and code in; status "0001" on failure, "0002" for an empty
// file; the message is never written. Returns the last core module's result.
int countAssignedSubUnitPages(std::int32_t& count, char modeDigit, const char* mode, PrintJobArea& job);

}  // namespace engine
