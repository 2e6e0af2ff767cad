// Feeds arbitrary bytes to the built-in TIFF decoder; whatever it decodes must be
// what libtiff reads from the same file, sample for sample. Built as a plain test
// over sample inputs; with -DPELORIN_LIBFUZZER it is a libFuzzer target.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pdfutil/TiffImage.h"

int fuzzTiffImage(const std::uint8_t* bytes, std::size_t size) {
  pdfutil::TiffImage plain;
  if (!pdfutil::decodePlainBilevel(bytes, size, plain)) return 0;
  if (plain.samples.size() != std::size_t{plain.lineBytes} * plain.height ||
      plain.lineBytes != (plain.width + 7) / 8)
    std::abort();
  const auto file =
      std::filesystem::temp_directory_path() / ("tiff_fuzz_" + std::to_string(::getpid()) + ".tif");
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  pdfutil::TiffImage byLibtiff;
  std::string error;
  const bool read = pdfutil::readTiffWithLibtiff(file.string(), byLibtiff, error);
  std::filesystem::remove(file);
  // A file libtiff refuses is no picture to compare; one it reads must come out the same.
  if (read && (byLibtiff.kind != plain.kind || byLibtiff.width != plain.width ||
               byLibtiff.height != plain.height || byLibtiff.lineBytes != plain.lineBytes ||
               byLibtiff.minIsBlack != plain.minIsBlack || byLibtiff.samples != plain.samples))
    std::abort();
  return 0;
}

#ifdef PELORIN_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzTiffImage(data, size);
}
#endif
