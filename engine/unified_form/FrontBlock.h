#pragma once
// Front block of a model's unified form, drawn at the top of the page the
// caller has opened: Quadro A for a new building (kind 'A'), Quadro B for a
// variation (kind 'V'), the blank form for any other kind.

#include <string_view>

#include "engine/core/Areas.h"

namespace engine {

// header: the model's header record (350 bytes; shorter reads as blanks).
// prealignmentCounts: 10 bytes, five two-digit counts (printed for 'V' only).
// On failure: message and status "0001" in `job`, what was drawn stays.
int drawFrontBlock(char kind, std::string_view header, PrintJobArea& job, const char* prealignmentCounts);

}  // namespace engine
