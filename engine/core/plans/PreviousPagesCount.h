#pragma once
// Pages of one previous document as its printer lays them out.

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

// `recs`: the previous-documents archive sorted by key; `first`: the index of
// the document's header record.
int previousDocumentPages(const std::vector<std::string>& recs, std::size_t first);

}  // namespace engine
