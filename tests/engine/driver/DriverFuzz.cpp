// Feeds arbitrary bytes to the print driver as the work files of one job: the
// first byte picks the kind ('A', 'V' or 'P'), the rest is the document, then,
// after each NUL, the metric data, the previous documents and the sub-unit
// list; a part that is not there is a file that does not exist. Stand-in page
// printers open their pages through the real page heading and read every byte
// they are given; the PDF library is the recording stand-in.
// Built as a plain test over generated inputs; with -DPELORIN_LIBFUZZER it is a
// libFuzzer target.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "engine/core/page/PageOpening.h"
#include "engine/core/page/PdfSession.h"
#include "engine/core/register/MunicipalityRegister.h"
#include "engine/driver/PrintDriver.h"

namespace {

namespace fs = std::filesystem;

// Reads every byte a printer is given, so a block or table shorter than its
// layout shows under the address sanitizer.
volatile unsigned sink = 0;
void touch(const char* p, std::size_t n) {
  unsigned s = 0;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<unsigned char>(p[i]);
  sink = sink + s;
}

int page(engine::PrintJobArea& job, engine::PageHeading& heading) {
  engine::openFormPage(job, heading, '1');
  return 0;
}
int unifiedForm(char* modelKey, engine::PrintJobArea& job, engine::PageHeading& heading, const char* counts,
                const char* titleFlag) {
  touch(modelKey, 7);
  touch(counts, 10);
  touch(titleFlag, 1);
  return page(job, heading);
}
template <int Records>
int buildingForm(engine::PrintJobArea& job, engine::PageHeading& heading, const char* block) {
  touch(block, Records * 350);
  return page(job, heading);
}
int metricPages(const char* mode, engine::PrintJobArea& job, engine::PageHeading& heading, const char* table,
                const char* model) {
  touch(mode, 3);
  touch(table, 999 * 27);
  touch(model, 3);
  return page(job, heading);
}
int previousIndex(engine::PrintJobArea&) { return 0; }
int previousDocuments(engine::PrintJobArea& job, const char* mode, engine::PageHeading& heading) {
  touch(mode, 3);
  return page(job, heading);
}
int subUnitCount(std::int32_t& count, char, const char* mode, engine::PrintJobArea&) {
  touch(mode, 3);
  count = 1;
  return 0;
}
int subUnitList(engine::PrintJobArea& job, engine::PageHeading& heading,
                const engine::TechnicianData& technician) {
  touch(reinterpret_cast<const char*>(&technician), sizeof technician);
  return page(job, heading);
}

engine::PagePrinters standIns() {
  engine::PagePrinters p;
  p.unifiedForm = &unifiedForm;
  p.buildingForm[0] = &buildingForm<2>;
  p.buildingForm[1] = &buildingForm<4>;
  p.buildingForm[2] = &buildingForm<5>;
  p.buildingForm[3] = &buildingForm<3>;
  p.metricPages = &metricPages;
  p.previousDocumentsIndex = &previousIndex;
  p.previousDocuments = &previousDocuments;
  p.subUnitListCount = &subUnitCount;
  p.subUnitList = &subUnitList;
  return p;
}

fs::path workFolder() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("driver_fuzz_" + std::to_string(::getpid()));
    fs::create_directories(d / "OUT");
    rt::IndexedFile reg = engine::registerFile(d / "COMUNI.DAT");
    if (reg.open(rt::OpenMode::Output) == rt::status::Ok) {
      std::string r(70, ' ');
      r.replace(0, 5, "A1001");
      r.replace(5, 6, "TORINO");
      r.replace(55, 6, "L219TO");
      r[61] = '1';
      reg.write(r);
      reg.close();
    }
    return d;
  }();
  return dir;
}

void place(const fs::path& file, std::string_view bytes, bool present) {
  std::error_code ec;
  fs::remove(file, ec);
  if (present) std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::size_t countLines(const fs::path& file, std::string_view name) {
  std::ifstream in(file, std::ios::binary);
  std::size_t n = 0;
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, name.size(), name) == 0 && (line.size() == name.size() || line[name.size()] == '\t'))
      ++n;
  return n;
}

}  // namespace

// True when the job kept its promises: a result of 0 only with the status
// "0000", a status of "0000" or "0001", and every document it created closed.
bool fuzzDriver(const std::uint8_t* bytes, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(bytes), size);
  const char kind = in.empty() ? 'A' : "AVP"[static_cast<unsigned char>(in[0]) % 3];
  if (!in.empty()) in.remove_prefix(1);
  std::string_view parts[4];
  bool present[4] = {false, false, false, false};
  for (int i = 0; i < 4; ++i) {
    const auto cut = in.find('\0');
    parts[i] = in.substr(0, cut);
    present[i] = true;
    if (cut == std::string_view::npos) break;
    in.remove_prefix(cut + 1);
  }

  const fs::path dir = workFolder();
  const fs::path out = dir / "OUT";
  const std::string k(1, kind);
  place(out / ("NC" + k + "042.DAT"), parts[0], present[0]);
  place(out / ("NM" + k + "042.DAT"), parts[1], present[1]);
  // For kind 'P' the previous documents share the document's name: the
  // document stays what the first part says.
  if (kind != 'P') place(out / "NCP042.DAT", parts[2], present[2]);
  place(out / ("EP" + k + "042.DAT"), parts[3], present[3]);
  const fs::path record = dir / "calls.txt";
  std::error_code ec;
  fs::remove(record, ec);
  ::setenv("PDFUTIL_RECORD", record.c_str(), 1);
  ::unsetenv("PDFUTIL_FAIL");
  engine::PdfSession::instance().setLibraryPath(RECORDING_PDF);

  char mode[3] = {'S', 'P', '0'}, folder[256], prefix[3], kindField[1] = {kind}, code[3] = {'0', '4', '2'},
       reserved[1] = {' '}, message[170], status[4] = {'0', '0', '0', '0'},
       screenError[4] = {'0', '0', '0', '0'}, counts[5][2];
  engine::moveField(folder, dir.string() + "/");
  std::memset(prefix, ' ', sizeof prefix);
  std::memset(message, ' ', sizeof message);
  std::memset(counts, '0', sizeof counts);
  const engine::DriverParams params{
      mode,     folder,  prefix, kindField,   code,
      reserved, message, status, screenError, {counts[0], counts[1], counts[2], counts[3], counts[4]}};
  static const engine::PagePrinters printers = standIns();
  const int result = engine::runPrintJob(params, printers);
  ::unsetenv("PDFUTIL_RECORD");

  const std::string_view st(status, 4);
  bool kept = (st == "0000" || st == "0001") && (result != 0 || st == "0000");
  kept = kept && countLines(record, "PdfCreateDoc") == countLines(record, "PdfCloseDoc");
  return kept;
}

void removeDriverFuzzFolder() {
  std::error_code ec;
  fs::remove_all(workFolder(), ec);
}

#ifdef PELORIN_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!fuzzDriver(data, size)) std::abort();
  return 0;
}
#endif
