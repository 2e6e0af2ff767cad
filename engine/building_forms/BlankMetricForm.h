#pragma once
// The blank metric-data form as a text file, "STAM_V.DOC" in the current
// folder, to be filled in by hand.

namespace engine {

// result: '0', or '1' when the file could not be created or closed.
// The integer result means nothing.
int writeBlankMetricForm(char* result);

}  // namespace engine
