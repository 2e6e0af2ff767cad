#pragma once
// Lists the previous documents found in the index, most recent first, has
// their pages printed and deletes the index.

#include <string>
#include <vector>

#include "engine/core/Areas.h"

namespace engine {

// mode: 3 characters, passed on. Load errors go to the console only.
int listPreviousDocuments(PrintJobArea& job, const char* mode, PageHeading& heading);

namespace previous {

// List entries, 16 bytes: loaded flag (1), kind (1), code (3), model (3),
// sort date yyyymmdd (8). The listing order: loaded first, newest date first, then kind and code;
// equal entries keep their places (a shell sort with gaps 13, 4, 1).
void orderDocuments(std::vector<std::string>& entries);
// The list entry of a document's first record.
std::string listEntry(std::string_view record);

}  // namespace previous
}  // namespace engine
