#pragma once
// Building form 2NB part I: the company's site (page 1, boxes A to G) and the
// estimate behind the proposed cadastral rent (page 2, box H), from an 'M'
// record, the record after it and three estimate records.

#include "engine/building_forms/FormFrame.h"
#include "engine/core/Areas.h"

namespace engine {

// block: five records of 350 bytes. Writes the title digit '4' into `heading`.
// Returns the result of the last core module called; success or failure is the
// status in `job`.
int printForm2NBPart1(PrintJobArea& job, PageHeading& heading, const char* block);

namespace forms {
FormLayout form2NBPart1Layout();
}

}  // namespace engine
