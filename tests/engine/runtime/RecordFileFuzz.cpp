// Feeds arbitrary bytes to the record-file readers as a stored indexed file
// (manifest, then data, split at the first NUL) and as a line-sequential file.
// Built as a plain test over sample inputs; with -DPELORIN_LIBFUZZER it is a
// libFuzzer target.

#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/runtime/IndexedFile.h"
#include "engine/runtime/LineSequentialFile.h"

int fuzzRecordFiles(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(bytes), size);
  const auto dir = std::filesystem::temp_directory_path() / ("rt_fuzz_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto cut = in.find('\0');
  std::ofstream(dir / "F.IDX", std::ios::binary | std::ios::trunc) << in.substr(0, cut);
  std::ofstream(dir / "F.DAT", std::ios::binary | std::ios::trunc)
      << (cut == std::string_view::npos ? std::string_view() : in.substr(cut + 1));

  for (std::size_t length : {4u, 8u})
    for (const bool lookups : {false, true}) {
      rt::IndexedFile f(dir / "F.DAT", length, {});
      if ((lookups ? f.openForLookups() : f.open(rt::OpenMode::Input)) == rt::status::Ok) {
        for (int i = 0; i < 64 && f.readNext().successful(); ++i) {
        }
        for (std::size_t k = 0; k < f.keys().size(); ++k) {
          f.start(k, rt::StartCondition::NotLess, "");
          f.readNext();
          f.readByKey(k, f.record());
        }
        f.close();
      }
    }
  rt::LineSequentialFile ls(dir / "F.DAT", 8);
  if (ls.open(rt::OpenMode::Input) == rt::status::Ok)
    while (ls.readNext().successful()) {
    }
  std::filesystem::remove_all(dir);
  return 0;
}

#ifdef PELORIN_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzRecordFiles(data, size);
}
#endif
