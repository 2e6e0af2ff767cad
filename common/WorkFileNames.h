#pragma once
// Names of the print engine's files below its work folder: the batch PDF maker
// places the document there and takes the PDF back, the engine reads and writes
// the rest.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace common {

namespace workfiles {
inline constexpr std::string_view kOutFolder = "OUT";
inline constexpr std::string_view kEnginePdf = "Orvel.PDF";
inline constexpr std::string_view kRegisterData = "COMUNI.DAT";
inline constexpr std::string_view kLogo = "Kalvero.tif";  // opened by its bare name
// The longest path the engine builds behind the work folder, "OUT/NCA000.DAT".
inline constexpr std::size_t kLongestOutPath = kOutFolder.size() + std::string_view("/NCA000.DAT").size();
}  // namespace workfiles

class WorkFileNames {
 public:
  // `folder` is the work folder (with or without a trailing '/'); kind 'A'
  // or 'V'; code the 3-character document code.
  WorkFileNames(std::filesystem::path folder, char kind, std::string_view code);

  std::filesystem::path outFolder() const;                 // <folder>/OUT
  std::filesystem::path document() const;                  // OUT/NC<kind><code>.DAT
  std::filesystem::path previousDocuments() const;         // OUT/NCP<code>.DAT
  std::filesystem::path previousDocumentsIndex() const;    // OUT/NCP<code>.ARW
  std::filesystem::path previousDocumentsKeyFile() const;  // OUT/NCP<code>.idx
  std::filesystem::path metricData() const;                // OUT/NM<kind><code>.DAT
  std::filesystem::path subUnitList() const;               // OUT/EP<kind><code>.DAT
  std::filesystem::path outputPdf() const;                 // OUT/Orvel.PDF
  std::filesystem::path callTrace() const;                 // OUT/NCSTEP.DAT
  std::filesystem::path registerData() const;              // <folder>/COMUNI.DAT

  const std::filesystem::path& folder() const { return folder_; }
  char kind() const { return kind_; }
  const std::string& code() const { return code_; }

 private:
  std::filesystem::path out(const std::string& name) const;

  std::filesystem::path folder_;
  char kind_;
  std::string code_;
};

// A document code may become part of a file name only when it cannot reach
// outside the work folder: no '/', '\\', '.', NUL or other control character.
bool isSafeNamePart(std::string_view part);

// The maker takes a document code only of letters, digits and blanks.
bool isPlainDocumentCode(std::string_view code);

}  // namespace common
