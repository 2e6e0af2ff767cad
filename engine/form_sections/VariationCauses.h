#pragma once
// The causes of a variation, from the header's flags, joined into lines of 113
// bytes: the unified form's Quadro B and a previous document's alike.

#include <string_view>

#include "engine/form_sections/SectionDrawing.h"

namespace engine::sections {

struct CausesRules {
  // The causes only the unified form reads: the previous documents keep other
  // flags there.
  bool unifiedFormCauses;
  // The last line goes out even when it holds no cause (as one blank).
  bool blankLastLine;
};
inline constexpr CausesRules kUnifiedFormCauses{true, false};
inline constexpr CausesRules kPreviousDocumentCauses{false, true};

// The lines at x from y down, 50 apart; returns the y below the last one.
int printCauses(SectionDrawing& d, std::string_view header, CausesRules rules, int x, int y);

}  // namespace engine::sections
