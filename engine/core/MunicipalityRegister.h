#pragma once
// The engine's municipality register "COMUNI.DAT" (with "COMUNI.IDX"): an
// indexed file of 70-character records, directly in the work folder.

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/Field.h"
#include "engine/runtime/IndexedFile.h"

namespace engine {

struct PrintJobArea;

inline constexpr std::size_t kMunicipalityRecordLength = 70;

namespace municipality {
inline constexpr rt::FieldDef CadastralCode{"CadastralCode", 0, 5};  // office code + 3 characters
inline constexpr rt::FieldDef Name{"Name", 5, 25};
inline constexpr rt::FieldDef SecondName{"SecondName", 30, 25};
inline constexpr rt::FieldDef NationalCode{"NationalCode", 55, 4};  // letter + 3 digits
inline constexpr rt::FieldDef Province{"Province", 59, 2};
inline constexpr rt::FieldDef ChiefTownFlag{"ChiefTownFlag", 61, 1};  // "1": chief town of its province
inline constexpr rt::FieldDef Reserved{"Reserved", 62, 8};
inline constexpr std::array kFields{CadastralCode, Name, SecondName, NationalCode, Province, ChiefTownFlag, Reserved};

// Key numbers: each key is its one field.
inline constexpr std::size_t kKeyCadastralCode = 0;  // unique
inline constexpr std::size_t kKeyName = 1;
inline constexpr std::size_t kKeySecondName = 2;
inline constexpr std::size_t kKeyNationalCode = 3;
inline constexpr std::size_t kKeyProvince = 4;

// Codes in the register and asked of it are plain ASCII letters and digits.
inline bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace municipality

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
