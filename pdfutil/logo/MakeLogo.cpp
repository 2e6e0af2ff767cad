// Draws the office logo: a ringed emblem and the word KALVERO, black on white,
// written as a 1-bit TIFF (the first argument names the file).

#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// At the 480 dpi written below, the image prints about 1.33 by 0.53 inches.
constexpr int kWidth = 640;
constexpr int kHeight = 256;

// 5x7 letters, one string per row.
struct Glyph {
  char letter;
  // Each row string has 5 characters, with 'X' for ink; drawWord reads exactly 7 rows of 5.
  const char* rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'K', {"X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"}},
    {'A', {".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"}},
    {'L', {"X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"}},
    {'V', {"X...X", "X...X", "X...X", "X...X", "X...X", ".X.X.", "..X.."}},
    {'E', {"XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"}},
    {'R', {"XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"}},
    {'O', {".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."}},
};

struct Canvas {
  // One byte per pixel, 1 for ink, stored row-major at y * kWidth + x.
  std::vector<unsigned char> ink = std::vector<unsigned char>(kWidth * kHeight, 0);
  void set(int x, int y) {
    // Points off the canvas are dropped, so a shape may be drawn partly outside it.
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) ink[y * kWidth + x] = 1;
  }
  // The range is half-open: x0 <= x < x1 and y0 <= y < y1.
  void box(int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) set(x, y);
  }
};

void drawWord(Canvas& c, const char* word, int left, int top, int scale) {
  // A letter missing from kGlyphs draws nothing but still takes up its space.
  for (int i = 0; word[i]; ++i)
    for (const Glyph& g : kGlyphs)
      if (g.letter == word[i])
        for (int r = 0; r < 7; ++r)
          for (int col = 0; col < 5; ++col)
            if (g.rows[r][col] == 'X') {
              // Each letter takes 6 cells (5 plus a gap) of scale pixels. At scale 10 starting
              // from 219, the ink ends at 629, inside the border that starts at 636.
              const int x = left + (i * 6 + col) * scale, y = top + r * scale;
              c.box(x, y, x + scale, y + scale);
            }
}

// A ring with a small tower inside: the emblem.
void drawEmblem(Canvas& c, int cx, int cy) {
  for (int y = cy - 100; y <= cy + 100; ++y)
    for (int x = cx - 100; x <= cx + 100; ++x) {
      const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      // The ring spans radii 84 to 96 and is tested by squared distance, so no square root is
      // needed.
      if (d2 <= 96 * 96 && d2 >= 84 * 84) c.set(x, y);
    }
  c.box(cx - 30, cy - 20, cx + 30, cy + 50);  // body
  c.box(cx - 40, cy - 40, cx - 25, cy - 20);  // battlements
  c.box(cx - 8, cy - 40, cx + 8, cy - 20);
  c.box(cx + 25, cy - 40, cx + 40, cy - 20);
  c.box(cx - 40, cy - 22, cx + 40, cy - 16);
  // The door is cleared after the body is drawn; drawing it first would leave it painted over.
  for (int y = cy + 20; y < cy + 50; ++y)  // white door
    for (int x = cx - 10; x < cx + 10; ++x) c.ink[y * kWidth + x] = 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: MakeLogo file.tif\n");
    return 1;
  }
  Canvas c;
  // A 4-pixel frame runs along all four edges.
  c.box(0, 0, kWidth, 4);
  c.box(0, kHeight - 4, kWidth, kHeight);
  c.box(0, 0, 4, kHeight);
  c.box(kWidth - 4, 0, kWidth, kHeight);
  // With its centre at x 118 and outer radius 96, the ring spans x 22 to 214, left of the word.
  drawEmblem(c, 118, 128);
  drawWord(c, "KALVERO", 219, 93, 10);

  TIFF* tif = TIFFOpen(argv[1], "w");
  if (!tif) return 1;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  // MinIsWhite makes bits of 1 print black, matching the canvas's 1 for ink.
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // RowsPerStrip equal to the height makes the whole image one strip.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kHeight);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, 480.0);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, 480.0);
  std::vector<unsigned char> row((kWidth + 7) / 8);
  bool ok = true;
  for (int y = 0; y < kHeight && ok; ++y) {
    std::memset(row.data(), 0, row.size());
    for (int x = 0; x < kWidth; ++x)
      if (c.ink[y * kWidth + x]) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    // A negative return stops the loop; the file is still closed and the exit status is 1.
    ok = TIFFWriteScanline(tif, row.data(), y, 0) >= 0;
  }
  TIFFClose(tif);
  return ok ? 0 : 1;
}
