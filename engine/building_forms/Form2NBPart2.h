#pragma once
// Building form 2NB part II: one building body of a company's site on one page,
// from a 'P' record and the two records after it.

#include "engine/building_forms/FormFrame.h"
#include "engine/core/Areas.h"

namespace engine {

// block: three records of 350 bytes. Returns the result of the last core module
// called; success or failure is the status in `job`.
int printForm2NBPart2(PrintJobArea& job, PageHeading& heading, const char* block);

namespace forms {
FormLayout form2NBPart2Layout();
}

}  // namespace engine
