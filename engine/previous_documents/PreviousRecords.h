#pragma once
// The record layouts the previous documents are read through, under the names
// the printer's sections use. The layouts themselves live in engine/core/records/.

#include "engine/core/records/Holder.h"
#include "engine/core/records/PreviousDocument.h"
#include "engine/core/records/Record.h"
#include "engine/core/records/Reference.h"
#include "engine/core/records/Unit.h"
#include "engine/runtime/Field.h"

namespace engine::previous {

using records::entryOf;
using records::fieldOf;
using rt::isBlank;

namespace holder = records::holder;
namespace unit = records::unit;
namespace reference = records::reference;
namespace utility = records::utility;
namespace address = records::address;
namespace commonpart = records::commonpart;
namespace deed = records::deed;
namespace previousheader = records::previousheader;
namespace previousnotes = records::previousnotes;

}  // namespace engine::previous
