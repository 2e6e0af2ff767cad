#pragma once
// Keys of the document data file's records that are found by key, and the
// short names of the layouts (engine/core/records/) that the driver and the
// printers read every field through.

#include <string>
#include <string_view>

#include "engine/core/records/Header.h"
#include "engine/core/records/Record.h"
#include "engine/core/records/Technician.h"

namespace engine {

namespace recordtype = records::recordtype;
namespace frame = records::frame;
namespace header = records::header;
namespace technician = records::technician;

// The 16-character key of a record found by key: '0', code, model, part
// letter and number, "00000".
std::string recordKey(std::string_view code, std::string_view model, char partLetter,
                      std::string_view partNumber);
// Key of the technician record: model "000" for kind 'V', "001" otherwise.
std::string technicianKey(std::string_view code, char kind);

}  // namespace engine
