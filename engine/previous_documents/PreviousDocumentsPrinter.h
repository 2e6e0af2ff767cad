#pragma once
// Prints the listed previous documents one after another, each from a new
// page: its front block, then holders, units, common parts, notes and deeds.

#include <vector>

#include "engine/core/Areas.h"
#include "engine/previous_documents/PreviousPage.h"

namespace engine {

// The list ends at its end or at the first entry whose code is "000".
// On failure: message and status "0001" in `job`, the pages so far kept.
int printPreviousDocuments(const char* mode, const std::vector<previous::DocumentEntry>& entries,
                           PrintJobArea& job, PageHeading& heading);

}  // namespace engine
