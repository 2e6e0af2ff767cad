#pragma once
// A TIFF file decoded into the raw samples the PDF writer takes.

#include <cstddef>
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

// False with a reason when the file cannot be read as an image. A plain bilevel
// file (the shipped logo) is decoded here; any other is read with libtiff, which
// is loaded on first use: with its own libraries it costs a one-document run more
// than decoding the logo does.
bool readTiff(const std::string& path, TiffImage& image, std::string& error);

// The plain case: one bilevel plane in strips, uncompressed or PackBits, the first
// directory of a classic TIFF. False, with `image` left empty, for anything else or
// anything odd, which is then libtiff's to judge.
bool decodePlainBilevel(const std::uint8_t* data, std::size_t size, TiffImage& image);

// Every file through libtiff.
bool readTiffWithLibtiff(const std::string& path, TiffImage& image, std::string& error);

}  // namespace pdfutil
