/*
 * Builds access to the municipality register in the job's work folder. readRegister opens it,
 * passes it to a callback and closes it, setting the flag to '1' on any failure.
 */
#include "engine/core/MunicipalityRegister.h"

#include "engine/core/Areas.h"

namespace engine {

std::vector<rt::KeySpec> municipalityKeys() {
  // Each key is one field. Only the cadastral code is unique; the other four keys allow
  // duplicates.
  auto key = [](const rt::FieldDef& f, bool dup) { return rt::KeySpec{{{f.offset, f.width}}, dup}; };
  return {key(municipality::CadastralCode, false), key(municipality::Name, true),
          key(municipality::SecondName, true), key(municipality::NationalCode, true),
          key(municipality::Province, true)};
}

std::optional<std::filesystem::path> registerPath(const PrintJobArea& area) {
  const std::string folder = area.workFolder();
  std::filesystem::path p = std::filesystem::path(folder) / std::string(kRegisterFileName);
  // A path longer than the register name field gives no path at all.
  if (p.native().size() > kRegisterNameField) return std::nullopt;
  return p;
}

rt::IndexedFile registerFile(const std::filesystem::path& dataPath) {
  return rt::IndexedFile(dataPath, kMunicipalityRecordLength, municipalityKeys());
}

void readRegister(const PrintJobArea& area, char (&errorFlag)[1],
                  const std::function<void(rt::IndexedFile&)>& read) {
  const auto path = registerPath(area);
  if (!path) {
    // The callback is never called when there is no path or the open fails; the flag is only ever
    // set to '1' here, never cleared.
    errorFlag[0] = '1';
    return;
  }
  rt::IndexedFile reg = registerFile(*path);
  if (reg.open(rt::OpenMode::Input) != rt::status::Ok) {
    errorFlag[0] = '1';
    return;
  }
  read(reg);
  // A failed close is flagged after the callback has already run.
  if (reg.close() != rt::status::Ok) errorFlag[0] = '1';
}

}  // namespace engine
