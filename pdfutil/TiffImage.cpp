/*
 * Decodes a TIFF file into a TiffImage along two paths. readTiff first reads a small regular file
 * whole and hands it to decodePlainBilevel, which parses the first directory of a classic TIFF
 * itself: findTags, then readPlainFields, then readStrips, then unpackStrips. That path accepts
 * only one bilevel plane in strips, uncompressed or PackBits, and any refusal falls through to
 * readTiffWithLibtiff. The libtiff path loads the library once into a static Libtiff table, sends
 * libtiff's messages into the caller's error string, and reads bilevel strip images by scanline
 * and every other image as an RGBA raster reduced to gray or RGB. Both paths refuse a zero size or
 * more than kMaxPixels pixels.
 */
#include "pdfutil/TiffImage.h"

// Types and constants only: libtiff itself is loaded by name when first needed.
#include <tiffio.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#ifndef PDFUTIL_LIBTIFF
#error "PDFUTIL_LIBTIFF must name libtiff's shared library"
#endif

namespace pdfutil {

namespace {

// Larger images are refused rather than allocated (a logo is a few hundred pixels).
constexpr std::uint64_t kMaxPixels = 64u * 1024u * 1024u;
// Larger files are left to libtiff, which reads them a strip at a time.
constexpr off_t kMaxPlainFile = 16 * 1024 * 1024;

// The libtiff functions used here, found by name.
struct Libtiff {
  // Null when dlopen failed or any symbol was missing; libtiff() treats a null handle as the
  // library being unavailable.
  void* handle = nullptr;
  decltype(&::TIFFOpenOptionsAlloc) openOptionsAlloc = nullptr;
  decltype(&::TIFFOpenOptionsFree) openOptionsFree = nullptr;
  decltype(&::TIFFOpenOptionsSetErrorHandlerExtR) setErrorHandler = nullptr;
  decltype(&::TIFFOpenOptionsSetWarningHandlerExtR) setWarningHandler = nullptr;
  decltype(&::TIFFOpenExt) openExt = nullptr;
  decltype(&::TIFFClose) close = nullptr;
  decltype(&::TIFFGetField) getField = nullptr;
  decltype(&::TIFFGetFieldDefaulted) getFieldDefaulted = nullptr;
  decltype(&::TIFFIsTiled) isTiled = nullptr;
  decltype(&::TIFFScanlineSize) scanlineSize = nullptr;
  decltype(&::TIFFReadScanline) readScanline = nullptr;
  decltype(&::TIFFReadRGBAImageOriented) readRGBAImageOriented = nullptr;

  Libtiff() {
    // RTLD_NOW resolves every symbol at load, so a missing one fails here rather than partway
    // through a decode. RTLD_LOCAL keeps libtiff's symbols out of reach of libraries loaded later.
    handle = ::dlopen(PDFUTIL_LIBTIFF, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    // The && chain stops at the first symbol not found and leaves the later pointers null, which
    // does no harm because the whole table is then discarded.
    const bool all =
        find(openOptionsAlloc, "TIFFOpenOptionsAlloc") && find(openOptionsFree, "TIFFOpenOptionsFree") &&
        find(setErrorHandler, "TIFFOpenOptionsSetErrorHandlerExtR") &&
        find(setWarningHandler, "TIFFOpenOptionsSetWarningHandlerExtR") && find(openExt, "TIFFOpenExt") &&
        find(close, "TIFFClose") && find(getField, "TIFFGetField") &&
        find(getFieldDefaulted, "TIFFGetFieldDefaulted") && find(isTiled, "TIFFIsTiled") &&
        find(scanlineSize, "TIFFScanlineSize") && find(readScanline, "TIFFReadScanline") &&
        find(readRGBAImageOriented, "TIFFReadRGBAImageOriented");
    // All or nothing: a partly resolved table is closed, so no caller can reach a null function
    // pointer.
    if (!all) {
      ::dlclose(handle);
      handle = nullptr;
    }
  }
  ~Libtiff() {
    if (handle) ::dlclose(handle);
  }
  Libtiff(const Libtiff&) = delete;
  Libtiff& operator=(const Libtiff&) = delete;

  template <typename F>
  bool find(F& f, const char* name) {
    // dlsym returns void*; casting to the exact pointer type taken by decltype lets each call be
    // type-checked against tiffio.h.
    f = reinterpret_cast<F>(::dlsym(handle, name));
    return f != nullptr;
  }
};

// The function-local static loads the library on the first call, with thread-safe initialisation.
// A failed load is never retried, so every later call also returns null.
const Libtiff* libtiff() {
  static const Libtiff lib;
  return lib.handle ? &lib : nullptr;
}

// `user` is the caller's error string. Only the first message is kept, so the reason reported is
// the earliest failure; vsnprintf cuts it to 255 bytes. Returning 1 marks the message as handled.
int keepError(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
  auto* error = static_cast<std::string*>(user);
  if (error->empty()) {
    char buf[256];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    *error = buf;
  }
  return 1;
}

// Warnings are dropped and marked handled, so nothing is printed for them.
int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Strip-based 1-bit images are copied as packed rows straight from libtiff, so samples keeps the
// file's bit packing and photometric sense. lineBytes is libtiff's scanline size, which may be
// larger than (width + 7) / 8.
bool readBilevel(const Libtiff& lib, TIFF* tif, std::uint16_t photometric, TiffImage& image,
                 std::string& error) {
  const tmsize_t lineBytes = lib.scanlineSize(tif);
  // A scanline shorter than the packed width would leave later readers of a row short of bytes;
  // for example, width 640 needs at least 80 bytes.
  if (lineBytes <= 0 || static_cast<std::uint64_t>(lineBytes) < (image.width + 7) / 8) {
    error = "riga TIFF non valida";
    return false;
  }
  image.kind = TiffImage::Kind::Bilevel;
  image.minIsBlack = photometric == PHOTOMETRIC_MINISBLACK;
  image.lineBytes = static_cast<std::uint32_t>(lineBytes);
  // Rows lie end to end, each lineBytes long, with row r starting at r * lineBytes.
  image.samples.assign(static_cast<std::size_t>(lineBytes) * image.height, 0);
  for (std::uint32_t row = 0; row < image.height; ++row) {
    // A negative return means failure. error keeps libtiff's own message when keepError has
    // already set one.
    if (lib.readScanline(tif, image.samples.data() + static_cast<std::size_t>(row) * lineBytes, row, 0) < 0) {
      if (error.empty()) error = "lettura TIFF non riuscita";
      return false;
    }
  }
  return true;
}

bool readAny(const Libtiff& lib, TIFF* tif, std::uint16_t photometric, std::uint16_t spp, TiffImage& image,
             std::string& error) {
  // The caller has already limited width * height to kMaxPixels, so the raster of 4-byte words is
  // at most 256 MiB.
  const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
  std::vector<std::uint32_t> raster(pixels);
  // ORIENTATION_TOPLEFT makes raster row 0 the top row, which matches the top-first order of
  // samples.
  if (!lib.readRGBAImageOriented(tif, image.width, image.height, raster.data(), ORIENTATION_TOPLEFT, 0)) {
    if (error.empty()) error = "lettura TIFF non riuscita";
    return false;
  }
  // Only one-sample min-is-black or min-is-white images become Gray, including a tiled 1-bit
  // image; every other image becomes Rgb. For gray, libtiff's RGBA output has equal R, G and B, so
  // red alone carries the value.
  const bool gray =
      spp == 1 && (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE);
  image.kind = gray ? TiffImage::Kind::Gray : TiffImage::Kind::Rgb;
  const std::size_t channels = gray ? 1 : 3;
  // Rows have no padding: width 300 in RGB gives 900 bytes per row.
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

// The whole file, when it is a regular file small enough to hold.
bool readSmallFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  // O_CLOEXEC keeps the descriptor out of any child process started while it is open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Only a regular file of 1 byte up to kMaxPlainFile is held. A pipe, a device, an empty file or
  // a larger file returns false, and readTiff goes straight to libtiff.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kMaxPlainFile;
  if (ok) {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
      // read may return fewer bytes than asked. The loop resumes at `got`, retries after EINTR,
      // and stops on end of file or any other error.
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    // A file that shrinks during the read hits end of file early and fails here.
    ok = got == bytes.size();
  }
  ::close(fd);
  return ok;
}

// A classic TIFF's bytes in the file's own byte order; every read is bounds-checked.
class TiffBytes {
 public:
  // Only the pointer is stored, so `data` must outlive this view.
  TiffBytes(const std::uint8_t* data, std::size_t size, bool bigEndian)
      : data_(data), size_(size), big_(bigEndian) {}

  bool u16(std::uint64_t at, std::uint32_t& v) const {
    // The test is written as size_ - at so it cannot wrap; offsets come from the file and may hold
    // any 32-bit value.
    if (at > size_ || size_ - at < 2) return false;
    const std::uint8_t* p = data_ + at;
    v = big_ ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
    return true;
  }
  bool u32(std::uint64_t at, std::uint32_t& v) const {
    if (at > size_ || size_ - at < 4) return false;
    const std::uint8_t* p = data_ + at;
    v = big_ ? (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3])
             : (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
    return true;
  }
  // The values of the directory entry at `entry` (SHORT or LONG), at most `maxCount` of them.
  bool values(std::uint64_t entry, std::uint32_t maxCount, std::vector<std::uint32_t>& out) const {
    // A directory entry is 12 bytes: tag (2), type (2), count (4), then the value itself or its
    // offset (4).
    std::uint32_t type = 0, count = 0;
    if (!u16(entry + 2, type) || !u32(entry + 4, count)) return false;
    if ((type != TIFF_SHORT && type != TIFF_LONG) || count == 0 || count > maxCount) return false;
    const std::uint64_t width = type == TIFF_SHORT ? 2 : 4, total = width * count;
    std::uint64_t at = entry + 8;
    // Values that fit in 4 bytes sit inline in the entry; larger ones live at the stored offset.
    // For example, 3 SHORTs take 6 bytes and are read from the offset, while 2 SHORTs or 1 LONG
    // are inline.
    if (total > 4) {
      std::uint32_t offset = 0;
      if (!u32(entry + 8, offset)) return false;
      at = offset;
    }
    // The whole run is checked at once, before out is resized.
    if (at > size_ || size_ - at < total) return false;
    out.resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
      if (!(type == TIFF_SHORT ? u16(at + i * width, out[i]) : u32(at + i * width, out[i]))) return false;
    return true;
  }
  bool value(std::uint64_t entry, std::uint32_t& v) const {
    std::vector<std::uint32_t> one;
    if (!values(entry, 1, one)) return false;
    v = one[0];
    return true;
  }
  // Unchecked: callers confirm the range with holds() first.
  const std::uint8_t* at(std::uint64_t offset) const { return data_ + offset; }
  bool holds(std::uint64_t offset, std::uint64_t length) const {
    return offset <= size_ && size_ - offset >= length;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  bool big_;
};

// One row of `lineBytes` from PackBits codes starting at `in`; false unless the
// codes fill the row exactly, as the format wants (libtiff would cut and warn).
bool unpackRow(const std::uint8_t*& in, const std::uint8_t* end, std::uint8_t* row, std::size_t lineBytes) {
  // `in` is passed by reference, so the next row of the same strip resumes where this row stopped.
  std::size_t filled = 0;
  while (filled < lineBytes) {
    if (in == end) return false;
    // The header byte is read as signed. 0..127 copies n+1 literal bytes, -1..-127 repeats the
    // next byte 1-n times, and -128 consumes nothing further.
    const int n = static_cast<std::int8_t>(*in++);
    if (n >= 0) {
      const std::size_t length = static_cast<std::size_t>(n) + 1;
      // A literal run may cross neither the end of the row nor the end of the strip; header 5
      // needs 6 bytes left in both.
      if (lineBytes - filled < length || static_cast<std::size_t>(end - in) < length) return false;
      std::memcpy(row + filled, in, length);
      in += length;
      filled += length;
    } else if (n != -128) {
      const std::size_t length = static_cast<std::size_t>(-n) + 1;
      // Header -3 writes 4 copies of the single byte that follows.
      if (lineBytes - filled < length || in == end) return false;
      std::memset(row + filled, *in++, length);
      filled += length;
    }
  }
  return true;
}

// The tags the plain decoder reads, each by its place in kPlainTagIds.
enum PlainTag {
  kWidth,
  kLength,
  kBits,
  kCompression,
  kPhotometric,
  kFillOrder,
  kOffsets,
  kSamples,
  kRowsPerStrip,
  kCounts,
  kPlanar,
  kSampleFormat,
  // kPlainTags counts the tags above and sizes both kPlainTagIds and TagEntries.
  kPlainTags
};
// The order must match PlainTag: entry i holds the TIFF tag number for PlainTag i.
constexpr std::uint32_t kPlainTagIds[kPlainTags] = {
    TIFFTAG_IMAGEWIDTH,   TIFFTAG_IMAGELENGTH,     TIFFTAG_BITSPERSAMPLE, TIFFTAG_COMPRESSION,
    TIFFTAG_PHOTOMETRIC,  TIFFTAG_FILLORDER,       TIFFTAG_STRIPOFFSETS,  TIFFTAG_SAMPLESPERPIXEL,
    TIFFTAG_ROWSPERSTRIP, TIFFTAG_STRIPBYTECOUNTS, TIFFTAG_PLANARCONFIG,  TIFFTAG_SAMPLEFORMAT};

// Where each tag read here sits in the directory; 0 where it is absent.
using TagEntries = std::array<std::uint64_t, kPlainTags>;

// The byte order a classic TIFF's first two bytes give.
bool byteOrder(const std::uint8_t* data, std::size_t size, bool& big) {
  // The header is 8 bytes: byte order (2), magic (2) and the first directory's offset (4), which
  // findTags reads next.
  if (size < 8) return false;
  if (data[0] == 'I' && data[1] == 'I') {
    big = false;
  } else if (data[0] == 'M' && data[1] == 'M') {
    big = true;
  } else {
    return false;
  }
  return true;
}

// The entries of the first directory: false unless every one lies in the file. A tiled
// image, or a tag given twice, is left to libtiff.
bool findTags(const TiffBytes& b, TagEntries& at) {
  std::uint32_t magic = 0, ifd = 0, entries = 0;
  // Magic 42 marks a classic TIFF; any other value goes to libtiff. A 2-byte entry count comes
  // first, then 12 bytes per entry, so 15 entries need 180 bytes after the count.
  if (!b.u16(2, magic) || magic != 42 || !b.u32(4, ifd) || !b.u16(ifd, entries) || entries == 0 ||
      !b.holds(std::uint64_t{ifd} + 2, std::uint64_t{entries} * 12))
    return false;
  at.fill(0);
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::uint64_t entry = std::uint64_t{ifd} + 2 + std::uint64_t{i} * 12;
    std::uint32_t id = 0;
    // This cannot fail, because holds() above covered every entry.
    b.u16(entry, id);
    if (id == TIFFTAG_TILEWIDTH || id == TIFFTAG_TILELENGTH || id == TIFFTAG_TILEOFFSETS ||
        id == TIFFTAG_TILEBYTECOUNTS)
      return false;
    for (int tag = 0; tag < kPlainTags; ++tag)
      if (kPlainTagIds[tag] == id) {
        // Every entry offset is at least ifd + 2 and so never 0, which lets 0 stand for an absent
        // tag.
        if (at[tag]) return false;
        at[tag] = entry;
      }
  }
  return true;
}

// What a plain bilevel image's tags say of it.
struct PlainLayout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t compression = 0;
  std::uint32_t photometric = 0;
  // RowsPerStrip clamped to the height; strips is the number of strips that value gives.
  std::uint32_t stripRows = 0;
  std::uint32_t strips = 0;
  // Packed bytes per row, last byte padded.
  std::size_t lineBytes = 0;
  std::vector<std::uint32_t> offsets;
  std::vector<std::uint32_t> counts;
};

// The image's fields, each tag's default where it is absent: false unless they make one
// bilevel plane, uncompressed or PackBits, of a size allowed.
bool readPlainFields(const TiffBytes& b, const TagEntries& at, PlainLayout& layout) {
  // A tag's single value, or its default when absent; false when present but unreadable.
  const auto single = [&](int tag, std::uint32_t fallback, std::uint32_t& v) {
    // The lambda gives a tag's single value, or its default when the tag is absent; it returns
    // false when the tag is present but cannot be read.
    if (!at[tag]) {
      v = fallback;
      return true;
    }
    return b.value(at[tag], v);
  };
  // These five tags have no default here, so if any one is absent the plain path is refused.
  if (!at[kWidth] || !at[kLength] || !at[kPhotometric] || !at[kOffsets] || !at[kCounts]) return false;
  std::uint32_t width = 0, height = 0, bits = 0, compression = 0, photometric = 0, fillOrder = 0, samples = 0,
                rowsPerStrip = 0, planar = 0, sampleFormat = 0;
  // The defaults are those of baseline TIFF: 1 bit, no compression, MSB-first fill, one sample, a
  // single strip, contiguous planes and unsigned samples.
  if (!single(kWidth, 0, width) || !single(kLength, 0, height) || !single(kBits, 1, bits) ||
      !single(kCompression, COMPRESSION_NONE, compression) || !single(kPhotometric, 0, photometric) ||
      !single(kFillOrder, FILLORDER_MSB2LSB, fillOrder) || !single(kSamples, 1, samples) ||
      !single(kRowsPerStrip, 0xffffffffu, rowsPerStrip) || !single(kPlanar, PLANARCONFIG_CONTIG, planar) ||
      !single(kSampleFormat, SAMPLEFORMAT_UINT, sampleFormat))
    return false;
  // A rowsPerStrip of 0 is refused because it would divide by zero in the strip count below.
  if (width == 0 || height == 0 || static_cast<std::uint64_t>(width) * height > kMaxPixels || bits != 1 ||
      samples != 1 || (compression != COMPRESSION_NONE && compression != COMPRESSION_PACKBITS) ||
      (photometric != PHOTOMETRIC_MINISWHITE && photometric != PHOTOMETRIC_MINISBLACK) ||
      fillOrder != FILLORDER_MSB2LSB || planar != PLANARCONFIG_CONTIG || sampleFormat != SAMPLEFORMAT_UINT ||
      rowsPerStrip == 0)
    return false;
  layout.width = width;
  layout.height = height;
  layout.compression = compression;
  layout.photometric = photometric;
  // With height 256 and RowsPerStrip 100, stripRows is 100 and strips is 3 (100, 100 and 56 rows).
  // With the 0xffffffff default, there is one strip of 256 rows.
  layout.stripRows = std::min(rowsPerStrip, height);
  layout.strips = height / layout.stripRows + (height % layout.stripRows ? 1 : 0);
  // Width 640 gives 80 bytes; width 641 gives 81.
  layout.lineBytes = (std::size_t{width} + 7) / 8;
  return true;
}

// Where each strip lies: false unless every strip is in the file and big enough for its
// rows (PackBits makes at most 128 bytes of two), checked before the picture is allocated.
bool readStrips(const TiffBytes& b, const TagEntries& at, PlainLayout& layout) {
  const std::uint32_t strips = layout.strips;
  // values() refuses more than `strips` entries and the size tests refuse fewer, so both arrays
  // match the computed strip count exactly.
  if (!b.values(at[kOffsets], strips, layout.offsets) || !b.values(at[kCounts], strips, layout.counts) ||
      layout.offsets.size() != strips || layout.counts.size() != strips)
    return false;
  for (std::uint32_t s = 0; s < strips; ++s) {
    // The last strip may be short: with height 256, stripRows 100 and s 2, it has 56 rows.
    const std::uint64_t rows = std::min(layout.stripRows, layout.height - s * layout.stripRows);
    const std::uint64_t needed = layout.lineBytes * rows, count = layout.counts[s];
    // A 10-byte PackBits strip can give at most 640 bytes, too few for 9 rows of 80, so it is
    // refused. An uncompressed strip must hold every byte itself.
    const std::uint64_t most = layout.compression == COMPRESSION_NONE ? count : count * 64;
    if (count == 0 || !b.holds(layout.offsets[s], count) || most < needed) return false;
  }
  return true;
}

// Every strip's rows into `pixels`; false when PackBits codes do not fill a row exactly.
bool unpackStrips(const TiffBytes& b, const PlainLayout& layout, std::vector<std::uint8_t>& pixels) {
  const std::size_t lineBytes = layout.lineBytes;
  // The picture is allocated only now, after its size was bounded by kMaxPixels and every strip
  // was checked.
  pixels.assign(lineBytes * layout.height, 0);
  for (std::uint32_t s = 0; s < layout.strips; ++s) {
    const std::uint32_t first = s * layout.stripRows,
                        rows = std::min(layout.stripRows, layout.height - first);
    std::uint8_t* out = pixels.data() + lineBytes * first;
    const std::uint8_t* in = b.at(layout.offsets[s]);
    if (layout.compression == COMPRESSION_NONE) {
      // readStrips has already found at least lineBytes * rows bytes inside the file at this
      // offset; any bytes beyond that are ignored.
      std::memcpy(out, in, lineBytes * rows);
    } else {
      // end limits the PackBits reader to this strip's byte count; codes left over after the
      // strip's last row are ignored.
      const std::uint8_t* end = in + layout.counts[s];
      for (std::uint32_t r = 0; r < rows; ++r)
        if (!unpackRow(in, end, out + lineBytes * r, lineBytes)) return false;
    }
  }
  return true;
}

}  // namespace

bool decodePlainBilevel(const std::uint8_t* data, std::size_t size, TiffImage& image) {
  // The image is reset first, so every false return leaves it empty.
  image = TiffImage{};
  bool big = false;
  if (!byteOrder(data, size, big)) return false;
  const TiffBytes b(data, size, big);
  TagEntries at{};
  PlainLayout layout;
  std::vector<std::uint8_t> pixels;
  // Each step needs the previous one's output: the entries, then the fields, then the strip
  // places, then the pixels.
  if (!findTags(b, at) || !readPlainFields(b, at, layout) || !readStrips(b, at, layout) ||
      !unpackStrips(b, layout, pixels))
    return false;
  image.kind = TiffImage::Kind::Bilevel;
  image.width = layout.width;
  image.height = layout.height;
  image.lineBytes = static_cast<std::uint32_t>(layout.lineBytes);
  // Bits keep the file's sense: in a MinIsWhite image, 1 is black.
  image.minIsBlack = layout.photometric == PHOTOMETRIC_MINISBLACK;
  image.samples = std::move(pixels);
  return true;
}

bool readTiffWithLibtiff(const std::string& path, TiffImage& image, std::string& error) {
  // Cleared so that keepError, which keeps only the first message, starts from empty.
  error.clear();
  const Libtiff* lib = libtiff();
  if (!lib) {
    error = "libreria TIFF non disponibile";
    return false;
  }
  // The deleter frees the options with the loaded library's own function on every return path.
  std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> opts(lib->openOptionsAlloc(),
                                                                    lib->openOptionsFree);
  if (!opts) {
    error = "memoria insufficiente";
    return false;
  }
  // Messages are kept, not printed: the caller only learns that the call failed.
  lib->setErrorHandler(opts.get(), keepError, &error);
  // Warnings are silenced rather than stored, so a recoverable oddity cannot become the reported
  // reason.
  lib->setWarningHandler(opts.get(), ignoreWarning, nullptr);
  // Read, not mapped: the image is small, and a mapping costs two system calls per page drawn.
  const auto closer = [lib](TIFF* t) { lib->close(t); };
  // In the mode string, "m" turns off memory mapping. tif is declared after opts, so it is closed
  // before the options are freed.
  std::unique_ptr<TIFF, decltype(closer)> tif(lib->openExt(path.c_str(), "rm", opts.get()), closer);
  if (!tif) {
    // libtiff's own message is kept when the error handler has already set one.
    if (error.empty()) error = "file TIFF non trovato";
    return false;
  }
  std::uint32_t width = 0, height = 0;
  // TIFFGetField leaves a variable unchanged when its tag is absent. photometric therefore falls
  // back to min-is-white, while a missing width or height stays 0 and is refused below.
  std::uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISWHITE;
  lib->getField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
  lib->getField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
  lib->getFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bps);
  lib->getFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
  lib->getField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
  // The product is taken in 64 bits because 65536 x 65536 would wrap to 0 in 32 bits.
  if (width == 0 || height == 0 || static_cast<std::uint64_t>(width) * height > kMaxPixels) {
    error = "dimensioni TIFF non valide";
    return false;
  }
  image = TiffImage{};
  image.width = width;
  image.height = height;
  // A tiled 1-bit file cannot be read by scanline, so it takes the RGBA path instead.
  const bool bilevel = bps == 1 && spp == 1 && !lib->isTiled(tif.get()) &&
                       (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK);
  return bilevel ? readBilevel(*lib, tif.get(), photometric, image, error)
                 : readAny(*lib, tif.get(), photometric, spp, image, error);
}

// libtiff is used only when reading the file whole or decoding it plainly fails; after a plain
// success, error stays empty.
bool readTiff(const std::string& path, TiffImage& image, std::string& error) {
  error.clear();
  std::vector<std::uint8_t> bytes;
  if (readSmallFile(path, bytes) && decodePlainBilevel(bytes.data(), bytes.size(), image)) return true;
  return readTiffWithLibtiff(path, image, error);
}

}  // namespace pdfutil
