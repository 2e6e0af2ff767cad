#pragma once
// A TIFF file decoded into the raw samples the PDF writer takes.

#include <cstdint>
#include <string>
#include <vector>

namespace pdfutil {

struct TiffImage {
  enum class Kind { Bilevel, Gray, Rgb };
  Kind kind = Kind::Rgb;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t lineBytes = 0;  // bytes per row, top row first
  bool minIsBlack = false;      // bilevel only: a 0 bit is black
  std::vector<std::uint8_t> samples;
};

// False with a reason when the file cannot be read as an image.
bool readTiff(const std::string& path, TiffImage& image, std::string& error);

}  // namespace pdfutil
