/*
 * Completes a cadastral code with the municipality's name, second name, province, national code
 * and chief town. The first register pass reads the code's record. When that record is not itself
 * the chief town and nothing failed, a second pass scans by the province key for the chief town.
 */
#include "engine/core/register/MunicipalityLookup.h"

#include <cctype>
#include <string>

#include "engine/core/Areas.h"
#include "engine/core/register/MunicipalityRegister.h"

namespace engine {

namespace {

using namespace municipality;
namespace st = rt::status;

// The name of the first flagged record of `province` in the order of the
// province key; blank when there is none. False on a read failure.
bool findChiefTown(rt::IndexedFile& reg, std::string_view province, char (&chiefTown)[25]) {
  rt::FileStatus s = reg.readByKey(kKeyProvince, province);
  // The loop stops once a name is written or a read stops succeeding. Records of other provinces
  // are read past, not stopped at, so with no match the scan runs to the end of the file.
  while ((s == st::Ok || s == st::DuplicateFollows) && rt::isBlank(fieldView(chiefTown))) {
    const std::string& r = reg.record();
    if (rt::fieldOf(r, Province) == province && rt::fieldOf(r, ChiefTownFlag) == "1")
      moveField(chiefTown, rt::fieldOf(r, Name));
    else
      s = reg.readNext();
  }
  // Reaching the end counts as success with a blank chief town, while NotFound from the first read
  // returns false.
  return s == st::Ok || s == st::DuplicateFollows || s == st::AtEnd;
}

}  // namespace

int lookUpMunicipality(char (&codeName)[25], char (&secondName)[25], char (&province)[2],
                       char (&nationalCode)[4], char (&chiefTown)[25], char (&errorFlag)[1],
                       const PrintJobArea& area) {
  errorFlag[0] = '0';
  moveField(secondName, "");
  moveField(chiefTown, "");
  moveField(nationalCode, "");
  const std::string code(fieldView(codeName));

  readRegister(area, errorFlag, [&](rt::IndexedFile& reg) {
    // The form is checked inside the callback, so the register is opened even for a malformed
    // code.
    if (!isCadastralCodeForm(code)) {
      errorFlag[0] = '1';
      return;
    }
    const rt::FileStatus s = reg.readByKey(kKeyCadastralCode, code.substr(0, CadastralCode.width));
    if (s == st::Ok || s == st::DuplicateFollows) {
      const std::string& r = reg.record();
      moveField(nationalCode, rt::fieldOf(r, NationalCode));
      moveField(codeName, rt::fieldOf(r, Name));
      moveField(province, rt::fieldOf(r, Province));
      moveField(secondName, rt::fieldOf(r, SecondName));
      if (rt::fieldOf(r, ChiefTownFlag) == "1") moveField(chiefTown, rt::fieldOf(r, Name));
    } else {
      errorFlag[0] = '1';
    }
  });
  // Uses the province just copied from the record; when the code was not found the flag is '1', so
  // this pass is skipped.
  if (errorFlag[0] == '0' && rt::isBlank(fieldView(chiefTown))) {
    readRegister(area, errorFlag, [&](rt::IndexedFile& reg) {
      if (!findChiefTown(reg, fieldView(province), chiefTown)) errorFlag[0] = '1';
    });
  }
  return 0;
}

}  // namespace engine
