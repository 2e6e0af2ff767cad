#pragma once
// The previous documents' own record families under short names (the unified
// form's are in FormRecords.h).

#include "engine/core/records/PreviousDocument.h"
#include "engine/form_sections/FormRecords.h"

namespace engine::previous {

namespace previousheader = records::previousheader;
namespace previousnotes = records::previousnotes;

}  // namespace engine::previous
