#pragma once
// The record layouts the previous documents are read through: the unified
// form's short names and the previous documents' own families.

#include "engine/core/records/PreviousDocument.h"
#include "engine/form_sections/FormRecords.h"

namespace engine::previous {

using namespace formrecords;
namespace previousheader = records::previousheader;
namespace previousnotes = records::previousnotes;

}  // namespace engine::previous
