#pragma once
// Creates the print job's PDF document: loads the PDF library, sets the
// document limits and creates the empty document. On failure: message and
// status "0001" in `job`; otherwise `job` is left as it was.

#include "engine/core/Areas.h"

namespace engine {

int createJobDocument(PrintJobArea& job);

}  // namespace engine
