#include "pdfutil/TiffImage.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <memory>

namespace pdfutil {

namespace {

// Larger images are refused rather than allocated (a logo is a few hundred pixels).
constexpr std::uint64_t kMaxPixels = 64u * 1024u * 1024u;

int keepError(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
  auto* error = static_cast<std::string*>(user);
  if (error->empty()) {
    char buf[256];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    *error = buf;
  }
  return 1;
}

int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};

bool readBilevel(TIFF* tif, std::uint16_t photometric, TiffImage& image, std::string& error) {
  const tmsize_t lineBytes = TIFFScanlineSize(tif);
  if (lineBytes <= 0 || static_cast<std::uint64_t>(lineBytes) < (image.width + 7) / 8) {
    error = "riga TIFF non valida";
    return false;
  }
  image.kind = TiffImage::Kind::Bilevel;
  image.minIsBlack = photometric == PHOTOMETRIC_MINISBLACK;
  image.lineBytes = static_cast<std::uint32_t>(lineBytes);
  image.samples.assign(static_cast<std::size_t>(lineBytes) * image.height, 0);
  for (std::uint32_t row = 0; row < image.height; ++row) {
    if (TIFFReadScanline(tif, image.samples.data() + static_cast<std::size_t>(row) * lineBytes, row, 0) < 0) {
      if (error.empty()) error = "lettura TIFF non riuscita";
      return false;
    }
  }
  return true;
}

bool readAny(TIFF* tif, std::uint16_t photometric, std::uint16_t spp, TiffImage& image, std::string& error) {
  const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
  std::vector<std::uint32_t> raster(pixels);
  if (!TIFFReadRGBAImageOriented(tif, image.width, image.height, raster.data(), ORIENTATION_TOPLEFT, 0)) {
    if (error.empty()) error = "lettura TIFF non riuscita";
    return false;
  }
  const bool gray = spp == 1 && (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE);
  image.kind = gray ? TiffImage::Kind::Gray : TiffImage::Kind::Rgb;
  const std::size_t channels = gray ? 1 : 3;
  image.lineBytes = static_cast<std::uint32_t>(image.width * channels);
  image.samples.resize(pixels * channels);
  std::uint8_t* out = image.samples.data();
  for (std::uint32_t p : raster) {
    *out++ = static_cast<std::uint8_t>(TIFFGetR(p));
    if (!gray) {
      *out++ = static_cast<std::uint8_t>(TIFFGetG(p));
      *out++ = static_cast<std::uint8_t>(TIFFGetB(p));
    }
  }
  return true;
}

}  // namespace

bool readTiff(const std::string& path, TiffImage& image, std::string& error) {
  error.clear();
  std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> opts(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
  if (!opts) {
    error = "memoria insufficiente";
    return false;
  }
  // Messages are kept, not printed: the caller only learns that the call failed.
  TIFFOpenOptionsSetErrorHandlerExtR(opts.get(), keepError, &error);
  TIFFOpenOptionsSetWarningHandlerExtR(opts.get(), ignoreWarning, nullptr);
  // Read, not mapped: the image is small, and a mapping costs two system calls per page drawn.
  std::unique_ptr<TIFF, TiffCloser> tif(TIFFOpenExt(path.c_str(), "rm", opts.get()));
  if (!tif) {
    if (error.empty()) error = "file TIFF non trovato";
    return false;
  }
  std::uint32_t width = 0, height = 0;
  std::uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISWHITE;
  TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
  if (width == 0 || height == 0 || static_cast<std::uint64_t>(width) * height > kMaxPixels) {
    error = "dimensioni TIFF non valide";
    return false;
  }
  image = TiffImage{};
  image.width = width;
  image.height = height;
  const bool bilevel = bps == 1 && spp == 1 && !TIFFIsTiled(tif.get()) &&
                       (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK);
  return bilevel ? readBilevel(tif.get(), photometric, image, error) : readAny(tif.get(), photometric, spp, image, error);
}

}  // namespace pdfutil
