// Feeds arbitrary bytes to the print engine as the batch PDF maker hands it a
// document: the maker's own header reading picks the kind and code, the bytes
// go to OUT/NC<kind><code>.DAT of a private work folder (with a register and
// the logo a program folder holds), and the engine library Qlprtx.so, loaded by
// its path, is called by name with the maker's fourteen fields. The engine
// prints through the real PDF library beside it.
// Built as a plain test over sample documents; with -DPELORIN_LIBFUZZER it is a
// libFuzzer target.

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "common/DocumentHeader.h"
#include "common/FileNames.h"
#include "common/WorkFileNames.h"

#if !defined(QLPRTX_LIBRARY) || !defined(REGISTER_DAT) || !defined(LOGO_TIF)
#error "QLPRTX_LIBRARY, REGISTER_DAT and LOGO_TIF must name the engine, the register and the logo"
#endif

namespace {

namespace fs = std::filesystem;

using Entry = int (*)(char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*, char*,
                      char*, char*);

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

Entry engineEntry() {
  static const Entry entry = [] {
    void* handle = dlopen(QLPRTX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle) broken(dlerror());
    const auto found = reinterpret_cast<Entry>(dlsym(handle, "QLPRTX"));
    if (!found) broken("no QLPRTX in the engine library");
    return found;  // kept loaded until the process ends, as the maker keeps it for a run
  }();
  return entry;
}

// The work folder: the register and the logo, as in the program folder, and OUT/.
const fs::path& workFolder() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("maker_engine_fuzz_" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d / "OUT");
    // The register cut to every 50th municipality (Bolzano among them, which the
    // sample documents name): the whole one would be read and sorted at each
    // lookup, and the fuzzer would spend its time there.
    const fs::path registerData(REGISTER_DAT);
    fs::copy_file(fs::path(registerData).replace_extension(".IDX"), d / "COMUNI.IDX");
    std::ifstream all(registerData, std::ios::binary);
    std::ofstream cut(d / "COMUNI.DAT", std::ios::binary);
    std::size_t n = 0;
    for (std::string line; std::getline(all, line); ++n)
      if (n % 50 == 0 || line.compare(0, 5, "E2008") == 0) cut << line << '\n';
    fs::copy_file(LOGO_TIF, d / "Kalvero.tif");
    return d;
  }();
  return dir;
}

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A PDF the library finished: its header, and its end-of-file marker at the end.
bool completePdf(const std::string& pdf) {
  const auto end = pdf.find_last_not_of("\r\n ");
  return pdf.compare(0, 5, "%PDF-") == 0 && end != std::string::npos && end >= 4 &&
         pdf.compare(end - 4, 5, "%%EOF") == 0;
}

}  // namespace

// Aborts when the engine breaks a promise to the maker: a result of 0 only with
// the status "0000" and a complete OUT/Orvel.PDF, a status of "0000" or "0001".
// Returns the engine's result, or -1 when the maker would refuse the document.
int fuzzMakerEngine(const std::uint8_t* bytes, std::size_t size) {
  const std::string document(reinterpret_cast<const char*>(bytes), size);
  // The maker reads the header from the first bytes and refuses a code unfit for a file name.
  const std::string_view header = common::headerRecord(std::string_view(document).substr(0, 320));
  const std::string headerCode = common::fieldOf(header, common::documentheader::DocumentCode);
  if (!common::isPlainDocumentCode(headerCode)) return -1;
  const char kind = common::documentKind(header);

  const fs::path& dir = workFolder();
  const fs::path out = dir / "OUT";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(out, ec)) fs::remove_all(entry.path(), ec);
  const fs::path workFile = out / ("NC" + std::string(1, kind) + headerCode + ".DAT");
  std::ofstream(workFile, std::ios::binary | std::ios::trunc) << document;

  // The fields as the maker fills them: blanks, then the values it sets.
  char mode[3] = {'S', 'P', '0'}, folder[256], screenSet[3], kindField[1] = {kind}, code[3],
       reserved[1] = {' '}, message[170], status[4] = {'0', '0', '0', '0'},
       screenError[4] = {'0', '0', '0', '0'}, counts[5][2];
  const std::string folderText = dir.string() + "/";
  std::memset(folder, ' ', sizeof folder);
  std::memcpy(folder, folderText.data(), std::min(folderText.size(), sizeof folder));
  std::memset(screenSet, ' ', sizeof screenSet);
  std::memcpy(code, headerCode.data(), sizeof code);
  std::memset(message, ' ', sizeof message);
  std::memset(counts, '0', sizeof counts);
  const int result = engineEntry()(mode, folder, screenSet, kindField, code, reserved, message, status,
                                   screenError, counts[0], counts[1], counts[2], counts[3], counts[4]);

  const std::string_view st(status, 4);
  if (st != "0000" && st != "0001") broken("status other than 0000 or 0001");
  if ((result == 0) != (st == "0000")) broken("result and status disagree");
  if (result == 0) {
    const auto pdf = common::findNoCase(out, "Orvel.pdf");
    if (!pdf) broken("success without OUT/Orvel.PDF");
    if (!completePdf(readAll(*pdf))) broken("success with an incomplete PDF");
  }
  return result;
}

void removeMakerEngineFuzzFolder() {
  std::error_code ec;
  fs::remove_all(workFolder(), ec);
}

#ifdef PELORIN_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzMakerEngine(data, size);
  return 0;
}
#endif
