#pragma once
// The engine's municipality register "COMUNI.DAT" as an indexed file directly
// in the work folder; its records are laid out in records/Register.h.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/records/Register.h"
#include "engine/runtime/Field.h"
#include "engine/runtime/IndexedFile.h"

namespace engine {

struct PrintJobArea;

namespace municipality = records::municipality;
inline constexpr std::size_t kMunicipalityRecordLength = municipality::kLength;

// Primary key the cadastral code; name, second name, national code and province
// alternate keys with duplicates.
std::vector<rt::KeySpec> municipalityKeys();

inline constexpr std::size_t kRegisterNameField = 255;
inline constexpr std::string_view kRegisterFileName = "COMUNI.DAT";

// "COMUNI.DAT" in a job's work folder (the folder text up to its first blank).
// Nothing when the name does not fit the 255-character field: a cut name would
// open another file.
std::optional<std::filesystem::path> registerPath(const PrintJobArea& area);

// The register as an indexed file (not yet open).
rt::IndexedFile registerFile(const std::filesystem::path& dataPath);

// Runs `read` on the job's register opened for input, and closes it. The error
// flag goes to '1' when the name does not fit, the register won't open (then
// `read` does not run) or won't close. The records are read from the files
// once and kept while the engine stays loaded; a lookup after the files
// changed reads them again.
void readRegister(const PrintJobArea& area, char (&errorFlag)[1],
                  const std::function<void(rt::IndexedFile&)>& read);

}  // namespace engine
