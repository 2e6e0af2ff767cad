#pragma once
// The record layouts the printers of the unified form and of the previous
// documents read (types '2' to '9' and the parts of the header that the front
// block prints), under the short names their sections use. The layouts
// themselves live in engine/core/records/.

#include "engine/core/records/Header.h"
#include "engine/core/records/Holder.h"
#include "engine/core/records/Notes.h"
#include "engine/core/records/Record.h"
#include "engine/core/records/Reference.h"
#include "engine/core/records/Unit.h"
#include "engine/runtime/Field.h"

namespace engine::formrecords {

using records::entryOf;
using records::Field;
using records::fieldOf;
using records::SlotRun;
using rt::isBlank;

namespace holder = records::holder;
namespace unit = records::unit;
namespace reference = records::reference;
namespace utility = records::utility;
namespace address = records::address;
namespace commonpart = records::commonpart;
namespace notes = records::notes;
namespace deed = records::deed;
namespace frontblock = records::frontblock;
namespace recordtype = records::recordtype;
namespace frame = records::frame;

}  // namespace engine::formrecords
