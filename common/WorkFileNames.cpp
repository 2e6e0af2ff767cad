/*
 * Builds the print engine's work-file paths from the folder, kind and code fixed at construction,
 * and checks whether a code may become part of such names.
 */
#include "common/WorkFileNames.h"

#include <algorithm>

namespace common {

WorkFileNames::WorkFileNames(std::filesystem::path folder, char kind, std::string_view code)
    : folder_(std::move(folder)), kind_(kind), code_(code) {}

std::filesystem::path WorkFileNames::outFolder() const { return folder_ / workfiles::kOutFolder; }
std::filesystem::path WorkFileNames::out(const std::string& name) const { return outFolder() / name; }

std::filesystem::path WorkFileNames::document() const {
  // With kind 'A' and code "000" this gives OUT/NCA000.DAT, the longest name that kLongestOutPath
  // counts.
  return out("NC" + std::string(1, kind_) + code_ + ".DAT");
}
// The previous-documents files leave out the kind, so 'A' and 'V' documents with one code share
// them.
std::filesystem::path WorkFileNames::previousDocuments() const { return out("NCP" + code_ + ".DAT"); }
std::filesystem::path WorkFileNames::previousDocumentsIndex() const { return out("NCP" + code_ + ".ARW"); }
std::filesystem::path WorkFileNames::previousDocumentsKeyFile() const { return out("NCP" + code_ + ".idx"); }
std::filesystem::path WorkFileNames::metricData() const {
  return out("NM" + std::string(1, kind_) + code_ + ".DAT");
}
std::filesystem::path WorkFileNames::subUnitList() const {
  return out("EP" + std::string(1, kind_) + code_ + ".DAT");
}
std::filesystem::path WorkFileNames::outputPdf() const { return out(std::string(workfiles::kEnginePdf)); }
std::filesystem::path WorkFileNames::callTrace() const { return out("NCSTEP.DAT"); }
// The register data lies in the work folder itself, not in OUT.
std::filesystem::path WorkFileNames::registerData() const { return folder_ / workfiles::kRegisterData; }

bool isSafeNamePart(std::string_view part) {
  // An empty part is refused. Refusing '.' keeps out both ".." and any extension.
  if (part.empty()) return false;
  for (unsigned char c : part)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == '.') return false;
  return true;
}

bool isPlainDocumentCode(std::string_view code) {
  // An empty code passes, because all_of over no characters is true.
  return std::all_of(code.begin(), code.end(), [](char c) {
    return c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

}  // namespace common
