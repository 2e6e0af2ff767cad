#pragma once
// TIFF files written with libtiff for the PDF layer's tests.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace tifffixture {

// How the samples are stored; the default is one uncompressed strip in the machine's order.
struct Layout {
  std::uint16_t compression = COMPRESSION_NONE;
  bool bigEndian = false;
  int rowsPerStrip = 0;  // 0: one strip
  bool tiled = false;    // 16 x 16 tiles instead of strips
};

// A TIFF of the given depth whose pixels are black where `black` says so.
inline void writeTiff(const std::filesystem::path& path, int width, int height, int bits,
                      std::uint16_t photometric, const std::function<bool(int, int)>& black,
                      const Layout& layout = {}) {
  TIFF* tif = TIFFOpen(path.c_str(), layout.bigEndian ? "wb" : "wl");
  ASSERT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, layout.compression);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  const bool zeroIsBlack = photometric == PHOTOMETRIC_MINISBLACK;
  // Sets pixel x of a row of samples.
  const auto put = [&](std::vector<unsigned char>& row, int x, bool isBlack) {
    const bool one = isBlack != zeroIsBlack;  // the sample value that means this colour
    if (bits == 1) {
      if (one) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    } else {
      row[x] = one ? 255 : 0;
    }
  };
  if (layout.tiled) {
    constexpr int kTile = 16;
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, kTile);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, kTile);
    const int rowBytes = bits == 1 ? kTile / 8 : kTile;
    std::vector<unsigned char> tile(static_cast<std::size_t>(rowBytes) * kTile), row(rowBytes);
    for (int ty = 0; ty < height; ty += kTile)
      for (int tx = 0; tx < width; tx += kTile) {
        for (int y = 0; y < kTile; ++y) {
          std::fill(row.begin(), row.end(), 0);
          for (int x = 0; x < kTile; ++x)
            put(row, x, tx + x < width && ty + y < height && black(tx + x, ty + y));
          std::copy(row.begin(), row.end(), tile.begin() + y * rowBytes);
        }
        ASSERT_GE(TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0), 0);
      }
  } else {
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip ? layout.rowsPerStrip : height);
    std::vector<unsigned char> row(bits == 1 ? (width + 7) / 8 : width);
    for (int y = 0; y < height; ++y) {
      std::fill(row.begin(), row.end(), 0);
      for (int x = 0; x < width; ++x) put(row, x, black(x, y));
      ASSERT_GE(TIFFWriteScanline(tif, row.data(), y, 0), 0);
    }
  }
  TIFFClose(tif);
}

}  // namespace tifffixture
