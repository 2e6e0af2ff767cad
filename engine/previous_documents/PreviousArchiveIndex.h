#pragma once
// Sorts the archive of previous documents (OUT/NCP<code>.DAT) in place by its
// record key and loads it into its index (OUT/NCP<code>.ARW with .idx).

#include "engine/core/Areas.h"

namespace engine {

// Failure: status "0001" with the message at the start of the message field.
int indexPreviousArchive(PrintJobArea& job);

}  // namespace engine
