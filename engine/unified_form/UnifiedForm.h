#pragma once
// Unified declaration form ("mod. D1") of one model of the current document:
// opens the model's first page, draws the front block and prints the holders,
// units, common parts, notes, deed titles, declarations and office box below it,
// breaking pages by row counts. Draws into the PDF document the driver has open.

#include "engine/core/Areas.h"

namespace engine {

// modelKey: 7 bytes, model number (3) + "A001"; for a document of kind 'V'
//   the model number is overwritten with "000".
// job: status "0000" on return, or "0001" with the message set.
// heading: its kind field is read; the page number advances with every page.
// prealignmentCounts: 10 bytes, five two-digit counts, passed to the front block.
// titleFlag: 1 byte, passed to the page heading.
// The result is the result of the last module called and means nothing;
// callers test job.status.
int printUnifiedForm(char* modelKey, PrintJobArea& job, PageHeading& heading, const char* prealignmentCounts,
                     const char* titleFlag);

}  // namespace engine
