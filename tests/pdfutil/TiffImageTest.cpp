/*
 * Checks the TIFF readers against libtiff, using files written by a fixture, files built byte by
 * byte, the shipped logo and fuzz seeds. For each file, the in-memory decodePlainBilevel either
 * succeeds with the same image libtiff reads or refuses and leaves no samples. readTiff must
 * succeed exactly when libtiff does and then return the same image. Each test writes into a
 * per-process temporary directory that is created in SetUp and removed in TearDown.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "pdfutil/TiffFixture.h"
#include "pdfutil/TiffImage.h"

// Takes a byte buffer; the seed test expects it to return 0 for every seed.
int fuzzTiffImage(const std::uint8_t* bytes, std::size_t size);

namespace fs = std::filesystem;
using pdfutil::TiffImage;

namespace {

class TiffImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time from sharing one
    // directory.
    dir_ = fs::temp_directory_path() / ("tiff_image_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

using tifffixture::Layout;
using tifffixture::writeTiff;

// A pattern that differs along both axes.
bool pattern(int x, int y) { return (x * 7 + y * 3) % 5 < 2 || x == y; }

std::vector<std::uint8_t> bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compares every field, so two images match only when their shape, polarity and packed sample
// bytes all agree.
void expectSameImage(const TiffImage& a, const TiffImage& b) {
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.lineBytes, b.lineBytes);
  EXPECT_EQ(a.minIsBlack, b.minIsBlack);
  EXPECT_EQ(a.samples, b.samples);
}

// A classic TIFF put together by hand: header, strips from offset 8, then one
// directory (tags in ascending order) and the values that do not fit an entry.
struct Field {
  std::uint16_t tag;
  std::uint16_t type;  // TIFF_SHORT or TIFF_LONG
  std::vector<std::uint32_t> values;
};

// Layout: the 8-byte header, the strips from offset 8, padding to an even offset, the directory,
// then any values too long for an entry. Duplicate and missing tags stay as given, so the tests
// can build malformed files.
std::vector<std::uint8_t> handMade(bool big, const std::vector<std::string>& strips,
                                   std::vector<Field> fields, bool addStripTags = true) {
  std::vector<std::uint8_t> out;
  // Writes the low `width` bytes of v at `at` in the file's byte order and grows the buffer as
  // needed; v = 0x0102 with width 2 gives 02 01 little-endian and 01 02 big-endian.
  const auto put = [&](std::size_t at, std::uint32_t v, int width) {
    if (out.size() < at + width) out.resize(at + width);
    for (int i = 0; i < width; ++i)
      out[at + i] = static_cast<std::uint8_t>(v >> (8 * (big ? width - 1 - i : i)));
  };
  out = {static_cast<std::uint8_t>(big ? 'M' : 'I'), static_cast<std::uint8_t>(big ? 'M' : 'I')};
  // Both the byte-order mark and the TIFF magic 42 come before the directory offset, which is
  // patched at bytes 4 to 7 once the strips are placed.
  put(2, 42, 2);
  std::vector<std::uint32_t> offsets, counts;
  out.resize(8);
  for (const auto& s : strips) {
    // Each strip's offset is the buffer size before it is appended, so the first strip starts at
    // 8.
    offsets.push_back(static_cast<std::uint32_t>(out.size()));
    counts.push_back(static_cast<std::uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
  }
  if (addStripTags) {
    fields.push_back({TIFFTAG_STRIPOFFSETS, TIFF_LONG, offsets});
    fields.push_back({TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, counts});
  }
  // The sort must be stable so that a tag given twice keeps both entries, in the order they were
  // added.
  std::stable_sort(fields.begin(), fields.end(),
                   [](const Field& a, const Field& b) { return a.tag < b.tag; });
  // TIFF requires the directory to start on an even offset.
  if (out.size() % 2) out.push_back(0);
  const std::size_t ifd = out.size();
  put(4, static_cast<std::uint32_t>(ifd), 4);
  put(ifd, static_cast<std::uint32_t>(fields.size()), 2);
  // The resize zero-fills the 4-byte next-directory offset after the 12-byte entries, so the file
  // has just one directory.
  out.resize(ifd + 2 + fields.size() * 12 + 4);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Field& f = fields[i];
    const std::size_t entry = ifd + 2 + i * 12;
    // Only SHORT is 2 bytes wide; every other type is written as 4-byte LONG.
    const int width = f.type == TIFF_SHORT ? 2 : 4;
    put(entry, f.tag, 2);
    put(entry + 2, f.type, 2);
    put(entry + 4, static_cast<std::uint32_t>(f.values.size()), 4);
    std::size_t valueAt = entry + 8;
    // Values that do not fit the 4-byte entry go to the current end of the buffer. For example,
    // three strip offsets as LONG take 12 bytes, and the entry stores where they went.
    if (f.values.size() * width > 4) {
      valueAt = out.size();
      put(entry + 8, static_cast<std::uint32_t>(valueAt), 4);
    }
    for (std::size_t v = 0; v < f.values.size(); ++v) put(valueAt + v * width, f.values[v], width);
  }
  return out;
}

// The tags of a 10 x 3 bilevel image with the given compression and strip rows.
std::vector<Field> plainFields(std::uint32_t compression, std::uint32_t rowsPerStrip = 3) {
  // Ten 1-bit pixels need 2 bytes a row, so the strips for this image hold 6 bytes in all.
  return {{TIFFTAG_IMAGEWIDTH, TIFF_SHORT, {10}},   {TIFFTAG_IMAGELENGTH, TIFF_SHORT, {3}},
          {TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, {1}}, {TIFFTAG_COMPRESSION, TIFF_SHORT, {compression}},
          {TIFFTAG_PHOTOMETRIC, TIFF_SHORT, {0}},   {TIFFTAG_ROWSPERSTRIP, TIFF_LONG, {rowsPerStrip}}};
}

// What libtiff reads from `bytes` written to a file, and what readTiff reads.
struct BothReads {
  // Both flags stay false unless the matching reader succeeds.
  bool libtiffRead = false, read = false;
  TiffImage byLibtiff, image;
};
BothReads readBoth(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  // The temporary stream is destroyed at the end of the statement, so the file is flushed and
  // closed before either reader opens it.
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  BothReads r;
  std::string error;
  r.libtiffRead = pdfutil::readTiffWithLibtiff(file.string(), r.byLibtiff, error);
  r.read = pdfutil::readTiff(file.string(), r.image, error);
  return r;
}

TEST_F(TiffImageTest, PlainBilevelFilesDecodeAsLibtiffReadsThem) {
  int cases = 0;
  for (std::uint16_t compression : {COMPRESSION_NONE, COMPRESSION_PACKBITS})
    for (bool big : {false, true})
      for (int width : {1, 13, 640})
        for (int rowsPerStrip : {1, 4, 0})
          for (std::uint16_t photometric : {PHOTOMETRIC_MINISWHITE, PHOTOMETRIC_MINISBLACK}) {
            const fs::path file = dir_ / "plain.tif";
            writeTiff(file, width, 11, 1, photometric, pattern, Layout{compression, big, rowsPerStrip});
            const auto bytes = bytesOf(file);
            TiffImage plain, byLibtiff;
            std::string error;
            SCOPED_TRACE(testing::Message()
                         << "compression " << compression << " big " << big << " width " << width << " rows "
                         << rowsPerStrip << " photometric " << photometric);
            ASSERT_TRUE(pdfutil::decodePlainBilevel(bytes.data(), bytes.size(), plain));
            ASSERT_TRUE(pdfutil::readTiffWithLibtiff(file.string(), byLibtiff, error)) << error;
            expectSameImage(plain, byLibtiff);
            ++cases;
          }
  // 2 compressions × 2 byte orders × 3 widths × 3 strip heights × 2 photometrics = 72; a lower
  // count would mean a case was skipped.
  EXPECT_EQ(cases, 72);
}

TEST_F(TiffImageTest, ShippedLogoIsDecodedWithoutLibtiffAsLibtiffReadsIt) {
  const auto bytes = bytesOf(KALVERO_LOGO);
  TiffImage plain, byLibtiff;
  std::string error;
  ASSERT_TRUE(pdfutil::decodePlainBilevel(bytes.data(), bytes.size(), plain));
  ASSERT_TRUE(pdfutil::readTiffWithLibtiff(KALVERO_LOGO, byLibtiff, error)) << error;
  expectSameImage(plain, byLibtiff);
  EXPECT_EQ(plain.width, 640u);
  EXPECT_EQ(plain.height, 256u);
  // Some ink and some paper: not an empty picture read the same wrong way twice.
  EXPECT_NE(std::count(plain.samples.begin(), plain.samples.end(), 0), 0);
  EXPECT_NE(std::count(plain.samples.begin(), plain.samples.end(), 0xff), 0);
}

TEST_F(TiffImageTest, OtherEncodingsAreReadByLibtiff) {
  const struct {
    const char* name;
    int width, height, bits;
    Layout layout;
    bool readable;
  } cases[] = {
      {"CCITT G4", 100, 40, 1, {COMPRESSION_CCITTFAX4}, true},
      {"LZW", 100, 40, 1, {COMPRESSION_LZW, true}, true},
      {"8-bit gray", 20, 10, 8, {}, true},
      // libtiff's RGBA reading takes no 1-bit tiles: refused as before.
      {"tiled", 40, 20, 1, {COMPRESSION_NONE, false, 0, true}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / "other.tif";
    writeTiff(file, c.width, c.height, c.bits, PHOTOMETRIC_MINISBLACK, pattern, c.layout);
    const auto bytes = bytesOf(file);
    TiffImage plain;
    // Each of these encodings is outside what decodePlainBilevel takes, so it must refuse and
    // leave no samples behind.
    EXPECT_FALSE(pdfutil::decodePlainBilevel(bytes.data(), bytes.size(), plain));
    EXPECT_TRUE(plain.samples.empty());
    const BothReads r = readBoth(dir_ / "again.tif", bytes);
    EXPECT_EQ(r.libtiffRead, c.readable);
    // ASSERT stops the loop when readTiff disagrees with the expected result, so the image checks
    // below never run on an image that failed to read.
    ASSERT_EQ(r.read, c.readable);
    if (!c.readable) continue;
    expectSameImage(r.image, r.byLibtiff);
    EXPECT_EQ(r.image.width, static_cast<std::uint32_t>(c.width));
  }
}

TEST_F(TiffImageTest, HandMadeFilesAreDecodedOnlyWhenPlainAndAlwaysReadAsLibtiffReadsThem) {
  // Three rows of two bytes each, matching the 10 x 3 image of plainFields; the plain cases must
  // return them unchanged.
  const std::string rows =
      std::string("\xA5\xC0", 2) + std::string("\x0F\x40", 2) + std::string("\xFF\xFF", 2);
  // PackBits: a literal of two; a no-op and two literals of one; a run of two.
  const std::string packed = std::string("\x01\xA5\xC0\x80\x00\x0F\x00\x40\xFF\xFF", 10);
  auto crossing = plainFields(COMPRESSION_PACKBITS);
  auto longWidth = plainFields(COMPRESSION_NONE);
  // Index 0 is the width tag, now stored as LONG instead of SHORT.
  longWidth[0] = {TIFFTAG_IMAGEWIDTH, TIFF_LONG, {10}};
  auto twice = plainFields(COMPRESSION_NONE);
  twice.push_back({TIFFTAG_IMAGEWIDTH, TIFF_SHORT, {10}});
  auto noPhotometric = plainFields(COMPRESSION_NONE);
  // Index 4 is the photometric entry in plainFields' order.
  noPhotometric.erase(noPhotometric.begin() + 4);
  auto lsbFirst = plainFields(COMPRESSION_NONE);
  lsbFirst.push_back({TIFFTAG_FILLORDER, TIFF_SHORT, {FILLORDER_LSB2MSB}});
  auto twoSamples = plainFields(COMPRESSION_NONE);
  // Two samples a pixel double the row data, so the strip holds the rows twice.
  twoSamples.push_back({TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, {2}});

  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool plain;
  } cases[] = {
      {"uncompressed, one strip", handMade(false, {rows}, plainFields(COMPRESSION_NONE)), true},
      {"uncompressed, a strip a row, big-endian",
       handMade(true, {rows.substr(0, 2), rows.substr(2, 2), rows.substr(4)},
                plainFields(COMPRESSION_NONE, 1)),
       true},
      {"width as LONG", handMade(false, {rows}, longWidth), true},
      {"PackBits with a no-op", handMade(false, {packed}, plainFields(COMPRESSION_PACKBITS)), true},
      {"PackBits run across rows",
       handMade(false, {std::string("\x01\xA5\xC0\xFD\x0F\x01\xFF\xC0", 8)}, crossing), false},
      {"strip shorter than its rows", handMade(false, {rows.substr(0, 5)}, plainFields(COMPRESSION_NONE)),
       false},
      {"tag given twice", handMade(false, {rows}, twice), false},
      {"no photometric", handMade(false, {rows}, noPhotometric), false},
      {"bits filled from the low end", handMade(false, {rows}, lsbFirst), false},
      {"two samples a pixel", handMade(false, {rows + rows}, twoSamples), false},
      {"no strip tags", handMade(false, {rows}, plainFields(COMPRESSION_NONE), false), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TiffImage plain;
    EXPECT_EQ(pdfutil::decodePlainBilevel(c.bytes.data(), c.bytes.size(), plain), c.plain);
    if (c.plain) {
      EXPECT_EQ(plain.width, 10u);
      EXPECT_EQ(plain.samples, std::vector<std::uint8_t>(rows.begin(), rows.end()));
    }
    const BothReads r = readBoth(dir_ / "hand.tif", c.bytes);
    // readTiff has to succeed exactly when libtiff does, even for files decodePlainBilevel
    // refuses.
    EXPECT_EQ(r.read, r.libtiffRead);
    if (r.read && r.libtiffRead) expectSameImage(r.image, r.byLibtiff);
    if (c.plain) {
      EXPECT_TRUE(r.libtiffRead);
    }
  }

  // Cut anywhere before the next directory's offset, which is not read, a plain file
  // is no longer decoded.
  const auto whole = handMade(true, {rows}, plainFields(COMPRESSION_NONE));
  // Every field here fits in its entry, so the file ends with the 4-byte next-directory offset.
  // Every shorter length up to that point cuts into data the decoder needs.
  for (std::size_t length = 0; length + 4 < whole.size(); ++length) {
    TiffImage plain;
    EXPECT_FALSE(pdfutil::decodePlainBilevel(whole.data(), length, plain)) << length;
  }
}

TEST_F(TiffImageTest, MissingFileIsAnError) {
  TiffImage image;
  std::string error;
  EXPECT_FALSE(pdfutil::readTiff((dir_ / "missing.tif").string(), image, error));
  // Failure must also leave a message, not just a false result.
  EXPECT_FALSE(error.empty());
}

// Uses plain TEST because the seeds are read from their own store and need no temporary directory.
TEST(TiffImageFuzzSamples, SeedsDecodeAsLibtiffReadsThem) {
  const auto seeds = fuzzseeds::read("tiff_image");
  EXPECT_FALSE(seeds.empty());
  for (const std::string& s : seeds)
    EXPECT_EQ(fuzzTiffImage(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()), 0);
}

}  // namespace
