/*
 * Each key is built by moving its parts into the frame fields of a blank key.
 */
#include "engine/core/DocumentKeys.h"

#include "engine/runtime/Field.h"

namespace engine {

std::string recordKey(std::string_view code, std::string_view model, char partLetter,
                      std::string_view partNumber) {
  std::string key(frame::Key.width, ' ');
  // The first byte of every key built here is '0'.
  key[0] = '0';
  rt::moveField(key.data() + frame::DocumentCode.offset, frame::DocumentCode.width, code);
  rt::moveField(key.data() + frame::ModelNumber.offset, frame::ModelNumber.width, model);
  key[frame::PartLetter.offset] = partLetter;
  rt::moveField(key.data() + frame::PartNumber.offset, frame::PartNumber.width, partNumber);
  rt::moveField(key.data() + frame::KeyRest.offset, frame::KeyRest.width, "00000");
  return key;
}

std::string technicianKey(std::string_view code, char kind) {
  // Kind 'V' gives model "000", and every other kind "001"; the part is always M001.
  return recordKey(code, kind == 'V' ? "000" : "001", 'M', "001");
}

}  // namespace engine
