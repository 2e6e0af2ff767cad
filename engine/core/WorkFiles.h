#pragma once
// Names of the engine's work files below the work folder of a job.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

struct PrintJobArea;

class WorkFiles {
 public:
  // `folder` is the work folder (with or without a trailing '/'); kind 'A'
  // or 'V'; code the 3-character document code.
  WorkFiles(std::filesystem::path folder, char kind, std::string_view code);
  // From a job's area: the folder up to its first blank, its kind and code.
  explicit WorkFiles(const PrintJobArea& area);

  std::filesystem::path outFolder() const;                 // <folder>/OUT
  std::filesystem::path document() const;                  // OUT/NC<kind><code>.DAT
  std::filesystem::path previousDocuments() const;         // OUT/NCP<code>.DAT
  std::filesystem::path previousDocumentsIndex() const;    // OUT/NCP<code>.ARW
  std::filesystem::path previousDocumentsKeyFile() const;  // OUT/NCP<code>.idx
  std::filesystem::path metricData() const;                // OUT/NM<kind><code>.DAT
  std::filesystem::path subUnitList() const;               // OUT/EP<kind><code>.DAT
  std::filesystem::path outputPdf() const;                 // OUT/Orvel.PDF
  std::filesystem::path registerData() const;              // <folder>/COMUNI.DAT
  std::filesystem::path registerIndex() const;             // <folder>/COMUNI.IDX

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

}  // namespace engine
