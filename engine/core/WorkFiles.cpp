#include "engine/core/WorkFiles.h"

#include "engine/core/Areas.h"

namespace engine {

WorkFiles::WorkFiles(std::filesystem::path folder, char kind, std::string_view code)
    : folder_(std::move(folder)), kind_(kind), code_(code) {}

WorkFiles::WorkFiles(const PrintJobArea& area)
    : WorkFiles(area.workFolder(), area.documentKind(), area.documentCode()) {}

std::filesystem::path WorkFiles::outFolder() const { return folder_ / "OUT"; }
std::filesystem::path WorkFiles::out(const std::string& name) const { return outFolder() / name; }

std::filesystem::path WorkFiles::document() const { return out("NC" + std::string(1, kind_) + code_ + ".DAT"); }
std::filesystem::path WorkFiles::previousDocuments() const { return out("NCP" + code_ + ".DAT"); }
std::filesystem::path WorkFiles::previousDocumentsIndex() const { return out("NCP" + code_ + ".ARW"); }
std::filesystem::path WorkFiles::previousDocumentsKeyFile() const { return out("NCP" + code_ + ".idx"); }
std::filesystem::path WorkFiles::metricData() const { return out("NM" + std::string(1, kind_) + code_ + ".DAT"); }
std::filesystem::path WorkFiles::subUnitList() const { return out("EP" + std::string(1, kind_) + code_ + ".DAT"); }
std::filesystem::path WorkFiles::outputPdf() const { return out("Orvel.PDF"); }
std::filesystem::path WorkFiles::registerData() const { return folder_ / "COMUNI.DAT"; }
std::filesystem::path WorkFiles::registerIndex() const { return folder_ / "COMUNI.IDX"; }

bool isSafeNamePart(std::string_view part) {
  if (part.empty()) return false;
  for (unsigned char c : part)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == '.') return false;
  return true;
}

}  // namespace engine
