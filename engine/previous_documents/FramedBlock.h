#pragma once
// The framed block at the top of a previous document's first page, chosen by
// the document's kind letter: Quadro A, B, V or C.

#include <string_view>

#include "engine/core/Areas.h"

namespace engine {

// `header` is the document's first record (350 bytes). On failure: message
// and status "0001" in `job`.
int drawFramedBlock(char kind, std::string_view header, PrintJobArea& job);

}  // namespace engine
