// The PDF library drawn through its loader, and the PDF read back with poppler's tools.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "pdfutil/PdfApi.h"
#include "pdfutil/TiffFixture.h"

namespace fs = std::filesystem;

namespace {

// Units are tenths of a millimetre, 254 to the inch: pt(2100) = 2100 × 72 / 254 = 595.28 points.
double pt(int units) { return units * 72.0 / 254.0; }
// The library measures y from the bottom and poppler's tools from the top, so a baseline at y lies
// kPageHeightPt − pt(y) from the top; for y = 2600 that is 836.22 − 737.01 = 99.21.
constexpr double kPageHeightPt = 2950 * 72.0 / 254.0;

// Collects everything the command writes to stdout; if popen fails the result is empty, and the
// parsers below then find no pages.
std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

struct Word {
  std::string text;
  double xMin, yMin, xMax, yMax;
};

struct Page {
  double width, height;
  std::vector<Word> words;
};

// pdftotext -bbox: points from the top-left corner of each page.
std::vector<Page> readWords(const fs::path& pdf) {
  const std::string html = run("pdftotext -bbox '" + pdf.string() + "' -");
  std::vector<Page> pages;
  // Each match is either a page tag (groups 1–2) or a word with its box and text (groups 3–7),
  // told apart by whether group 1 took part; words before any page are dropped, and entities in
  // the text are kept as written.
  static const std::regex item(
      R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (std::sregex_iterator it(html.begin(), html.end(), item), end; it != end; ++it) {
    const auto& m = *it;
    if (m[1].matched) {
      pages.push_back({std::stod(m[1]), std::stod(m[2]), {}});
    } else if (!pages.empty()) {
      pages.back().words.push_back(
          {m[7], std::stod(m[3]), std::stod(m[4]), std::stod(m[5]), std::stod(m[6])});
    }
  }
  return pages;
}

// Returns the first word whose text matches exactly, or nullptr.
const Word* findWord(const Page& page, const std::string& text) {
  for (const auto& w : page.words)
    if (w.text == text) return &w;
  return nullptr;
}

using tifffixture::writeTiff;

// A grey-level rendering at 72 dpi: one pixel per point, top row first.
struct Raster {
  int width = 0, height = 0;
  std::vector<unsigned char> grey;
  // Both coordinates are truncated to whole pixels; callers must keep them inside the raster.
  int at(double xPt, double yFromTopPt) const {
    return grey[static_cast<size_t>(static_cast<int>(yFromTopPt)) * width + static_cast<int>(xPt)];
  }
};

// With -gray and -singlefile, pdftoppm writes one binary PGM named prefix.pgm; its header gives
// magic, width, height and maxval, followed by one whitespace byte before the pixels.
Raster render(const fs::path& pdf, const fs::path& prefix, int page) {
  run("pdftoppm -gray -r 72 -f " + std::to_string(page) + " -l " + std::to_string(page) + " -singlefile '" +
      pdf.string() + "' '" + prefix.string() + "'");
  std::ifstream in(prefix.string() + ".pgm", std::ios::binary);
  Raster r;
  std::string magic;
  int maxval = 0;
  in >> magic >> r.width >> r.height >> maxval;
  // This consumes the single whitespace byte after maxval, so the read below starts on the first
  // pixel.
  in.get();
  r.grey.resize(static_cast<size_t>(r.width) * r.height);
  in.read(reinterpret_cast<char*>(r.grey.data()), static_cast<std::streamsize>(r.grey.size()));
  return r;
}

// Each test gets a fresh folder named after the process and the test, plus a PdfApi with the full
// library loaded; TearDown deletes the folder.
class PdfLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("pdfutil_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string error;
    ASSERT_TRUE(pdf.load(PDFUTIL_LIBRARY, &error)) << error;
  }
  void TearDown() override { fs::remove_all(dir); }

  // A page is 2100 × 2950 units with a text object open; closePage adds that object before closing
  // the page, so texts go between the two calls.
  void openPage(int number) {
    ASSERT_EQ(pdf.PdfCreatePage(number, 2100, 2950), 1);
    ASSERT_EQ(pdf.PdfCreateObjTxt(), 1);
  }
  void closePage() {
    ASSERT_EQ(pdf.PdfAddObjTxt(), 1);
    ASSERT_EQ(pdf.PdfClosePage(), 1);
  }

  fs::path dir;
  pdfutil::PdfApi pdf;
};

struct TextCase {
  const char* font;
  float size;
  const char* type;
  const char* bytes;  // Windows-1252
  const char* word;   // the first word as pdftotext reads it (UTF-8)
  int x, y;
  // Worked: three blanks at 0.25 em in 8 pt type give 3 × 0.25 × 8 = 6 points, which shifts xMin
  // for "rientro".
  double indentPt;  // width of the leading blanks
};

// Times-Roman and Times-Bold: a blank is 0.25 em; the descent is 0.217 em.
const TextCase kTexts[] = {
    {"Times-Roman", 10.0f, "TrueType", "Citt\xE0", "Città", 200, 2600, 0},
    {"Times-Roman", 9.0f, "TrueType", "perch\xE8 no", "perchè", 1300, 2800, 0},
    {"Times-Bold", 9.0f, "Times-Bold", "\x80", "€", 1600, 2760, 0},
    {"Times-Bold", 10.0f, "TrueType", "Ufficio Provinciale", "Ufficio", 120, 80, 0},
    {"Times-Roman", 8.0f, "TrueType", "   rientro", "rientro", 500, 1000, 3 * 0.25 * 8.0},
};

}  // namespace

TEST_F(PdfLayerTest, TextsLandAtTheirPositionsOnTheirPages) {
  ASSERT_EQ(pdf.PdfSetDocumentLimits(2000, 100, 100, 100, 10000), 1);
  ASSERT_EQ(pdf.PdfCreateDoc(), 1);
  openPage(1);
  for (const auto& t : kTexts) {
    char name[20], type[20];
    // Blank-filled fields as the engine passes them.
    std::snprintf(name, sizeof name, "%-19s", t.font);
    std::snprintf(type, sizeof type, "%-19s", t.type);
    ASSERT_EQ(pdf.PdfCreateFont(name, t.size, type), 1) << t.font;
    ASSERT_EQ(pdf.PdfInsertTxt(t.bytes, t.x, t.y), 1) << t.word;
  }
  // A full 150-byte field has no NUL: what follows it is not printed.
  std::string full(150, 'i');
  full.replace(0, 5, "Lungo");
  full.replace(75, 1, " ");
  full += "OLTRE";
  ASSERT_EQ(pdf.PdfInsertTxt(full.c_str(), 50, 300), 1);
  ASSERT_EQ(pdf.PdfLine(1, 100, 100, 2000, 100), 1);
  closePage();
  openPage(2);
  // No PdfCreateFont is called on page 2, so the font chosen on page 1 must still apply.
  ASSERT_EQ(pdf.PdfInsertTxt("seconda", 1000, 1500), 1);  // the font carries over
  const fs::path out = dir / "Orvel.PDF";
  ASSERT_EQ(pdf.PdfCloseDoc(out.c_str()), 1);

  const auto pages = readWords(out);
  ASSERT_EQ(pages.size(), 2u);
  // 2100 and 2950 units are 210 × 295 mm, that is 595.28 × 836.22 points.
  EXPECT_NEAR(pages[0].width, 595.28, 0.01);  // 210 x 295 mm
  EXPECT_NEAR(pages[0].height, 836.22, 0.01);
  for (const auto& t : kTexts) {
    const Word* w = findWord(pages[0], t.word);
    ASSERT_NE(w, nullptr) << t.word;
    // xMin is the start of the baseline; yMax lies one descent below the baseline.
    const double baselineFromTop = kPageHeightPt - pt(t.y);
    EXPECT_NEAR(w->xMin, pt(t.x) + t.indentPt, 1.5) << t.word;
    // Worked for Città: its descent is 0.217 × 10 = 2.17 points, so yMax should be near 99.21 +
    // 2.17.
    EXPECT_NEAR(w->yMax - 0.217 * t.size, baselineFromTop, 1.5) << t.word;
  }
  const Word* lungo = findWord(pages[0], "Lungo" + std::string(70, 'i'));
  const Word* tail = findWord(pages[0], std::string(74, 'i'));
  ASSERT_NE(lungo, nullptr);
  ASSERT_NE(tail, nullptr) << "the 150th byte is printed, nothing after it";
  // Page 2 holds only "seconda", at pt(1000) = 283.46 points from the left.
  ASSERT_EQ(pages[1].words.size(), 1u);
  EXPECT_EQ(pages[1].words[0].text, "seconda");
  EXPECT_NEAR(pages[1].words[0].xMin, pt(1000), 1.5);
}

TEST_F(PdfLayerTest, LinesAndImagesAppearInBlackWhereDrawn) {
  // Each image: left half black, right half white, 100 x 40 pixels.
  auto leftHalf = [](int x, int) { return x < 50; };
  struct ImageCase {
    const char* file;
    int bits;
    uint16_t photometric;
    int x, y;
  } images[] = {
      {"bilevel_white.tif", 1, PHOTOMETRIC_MINISWHITE, 200, 2000},
      {"bilevel_black.tif", 1, PHOTOMETRIC_MINISBLACK, 200, 1700},
      {"grey.tif", 8, PHOTOMETRIC_MINISBLACK, 200, 1400},
  };
  ASSERT_EQ(pdf.PdfCreateDoc(), 1);
  openPage(1);
  for (const auto& img : images) {
    // In the MINISWHITE file a black pixel is stored as sample 1, and in the MINISBLACK files as
    // 0; every case must still render black on the left.
    writeTiff(dir / img.file, 100, 40, img.bits, img.photometric, leftHalf);
    // The name comes blank-filled in its 200-byte field.
    std::string field = (dir / img.file).string();
    // The library must trim the trailing blanks to find the file.
    field.resize(200, ' ');
    ASSERT_EQ(pdf.PdfImportTIFF(field.c_str(), img.x, img.y, 0.0f, 0, 0, 1.0f, 0.0f), 1) << img.file;
  }
  ASSERT_EQ(pdf.PdfImportTIFF(KALVERO_LOGO, 100, 2700, 0.0f, 0, 0, 0.15f, 0.0f), 1);
  // A rectangle as the engine draws it: four lines.
  ASSERT_EQ(pdf.PdfLine(1, 1000, 1000, 1000, 1500), 1);
  ASSERT_EQ(pdf.PdfLine(1, 1000, 1500, 1800, 1500), 1);
  ASSERT_EQ(pdf.PdfLine(1, 1800, 1500, 1800, 1000), 1);
  ASSERT_EQ(pdf.PdfLine(0, 1800, 1000, 1000, 1000), 1);
  const fs::path out = dir / "images.pdf";
  ASSERT_EQ(pdf.PdfCloseDoc(out.c_str()), 1);

  const Raster r = render(out, dir / "page", 1);
  ASSERT_GE(r.width, 595);
  for (const auto& img : images) {
    // The checks treat a 100 × 40 image at scale 1.0 as 100 × 40 points with its lower-left corner
    // at (x, y); for grey.tif, top = 836.22 − 396.85 − 40 = 399.37.
    const double left = pt(img.x), top = kPageHeightPt - pt(img.y) - 40;
    // Thresholds of 64 and 192, well short of 0 and 255, allow for smoothing at edges.
    EXPECT_LT(r.at(left + 25, top + 20), 64) << img.file << ": left half black";
    EXPECT_GT(r.at(left + 75, top + 20), 192) << img.file << ": right half white";
  }
  // The logo's frame is black along its top edge.
  EXPECT_LT(r.at(pt(100) + 48, kPageHeightPt - pt(2700) - 256 * 0.15), 128);
  // Rectangle edges dark, its inside white.
  const double top = kPageHeightPt - pt(1500), bottom = kPageHeightPt - pt(1000);
  EXPECT_LT(r.at(pt(1400), top), 160);
  EXPECT_LT(r.at(pt(1000), (top + bottom) / 2), 160);
  EXPECT_LT(r.at(pt(1800), (top + bottom) / 2), 160);
  // The centre of the rectangle must stay white, so the lines do not fill it.
  EXPECT_GT(r.at(pt(1400), (top + bottom) / 2), 240);
}

// One process draws the logo of many documents: an image file rewritten between two
// of them is drawn as it is now, even with its size and modification time put back.
TEST_F(PdfLayerTest, ImageRewrittenBetweenDocumentsIsDrawnAsItIsNow) {
  const fs::path image = dir / "logo.tif";
  const auto draw = [&](const fs::path& out) {
    ASSERT_EQ(pdf.PdfCreateDoc(), 1);
    openPage(1);
    ASSERT_EQ(pdf.PdfImportTIFF(image.c_str(), 200, 2000, 0.0f, 0, 0, 1.0f, 0.0f), 1);
    ASSERT_EQ(pdf.PdfCloseDoc(out.c_str()), 1);
  };
  const double left = pt(200), top = kPageHeightPt - pt(2000) - 40;
  writeTiff(image, 100, 40, 1, PHOTOMETRIC_MINISWHITE, [](int x, int) { return x < 50; });
  draw(dir / "first.pdf");
  const Raster first = render(dir / "first.pdf", dir / "first", 1);
  ASSERT_LT(first.at(left + 25, top + 20), 64);
  ASSERT_GT(first.at(left + 75, top + 20), 192);

  // Same dimensions, depth and layout write the same byte count; with the modification time
  // restored too, only a fresh read of the file shows the change.
  const auto size = fs::file_size(image);
  const auto modified = fs::last_write_time(image);
  writeTiff(image, 100, 40, 1, PHOTOMETRIC_MINISWHITE, [](int x, int) { return x >= 50; });
  fs::last_write_time(image, modified);
  ASSERT_EQ(fs::file_size(image), size);
  draw(dir / "second.pdf");
  const Raster second = render(dir / "second.pdf", dir / "second", 1);
  EXPECT_GT(second.at(left + 25, top + 20), 192) << "left half now white";
  EXPECT_LT(second.at(left + 75, top + 20), 64) << "right half now black";
}

// Drawn again in later documents, a bilevel image makes the very same PDF as the
// first time, whichever bit is black.
TEST_F(PdfLayerTest, ImageDrawnInLaterDocumentsMakesTheSamePdf) {
  const fs::path white = dir / "white.tif", black = dir / "black.tif";
  // The pattern mixes the left half, every seventh row and a diagonal, so a mistake in bit order
  // or polarity would change the bytes.
  const auto pattern = [](int x, int y) { return x < 50 || y % 7 == 0 || x == y; };
  writeTiff(white, 100, 40, 1, PHOTOMETRIC_MINISWHITE, pattern);
  writeTiff(black, 100, 40, 1, PHOTOMETRIC_MINISBLACK, pattern);
  // Each image is drawn into three documents in turn by the same loaded library, and the files
  // must match byte for byte.
  for (const std::string& image : {white.string(), black.string(), std::string(KALVERO_LOGO)}) {
    std::vector<std::string> pdfs;
    for (int i = 0; i < 3; ++i) {
      const fs::path out = dir / ("doc" + std::to_string(i) + ".pdf");
      ASSERT_EQ(pdf.PdfCreateDoc(), 1);
      openPage(1);
      ASSERT_EQ(pdf.PdfImportTIFF(image.c_str(), 200, 2000, 0.0f, 0, 0, 1.0f, 0.0f), 1) << image;
      ASSERT_EQ(pdf.PdfCloseDoc(out.c_str()), 1);
      std::ifstream in(out, std::ios::binary);
      pdfs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(pdfs[1], pdfs[0]) << image;
    EXPECT_EQ(pdfs[2], pdfs[0]) << image;
  }
}

TEST_F(PdfLayerTest, CallsOutOfOrderFailWithoutHarm) {
  const fs::path out = dir / "out.pdf";
  // Start from no document, whatever an earlier test left.
  ASSERT_EQ(pdf.PdfCreateDoc(), 1);
  // A document with no pages returns 0 and no file is created.
  EXPECT_EQ(pdf.PdfCloseDoc(out.c_str()), 0) << "a document without pages is not written";
  EXPECT_FALSE(fs::exists(out));

  struct Case {
    const char* what;
    std::function<int()> call;
  } noDocument[] = {
      {"page", [&] { return pdf.PdfCreatePage(1, 2100, 2950); }},
      {"close page", [&] { return pdf.PdfClosePage(); }},
      {"text object", [&] { return pdf.PdfCreateObjTxt(); }},
      {"add text object", [&] { return pdf.PdfAddObjTxt(); }},
      {"font", [&] { return pdf.PdfCreateFont("Times-Roman", 9.0f, "TrueType"); }},
      {"text", [&] { return pdf.PdfInsertTxt("x", 10, 10); }},
      {"line", [&] { return pdf.PdfLine(1, 0, 0, 10, 10); }},
      {"image", [&] { return pdf.PdfImportTIFF(KALVERO_LOGO, 100, 2700, 0, 0, 0, 0.15f, 0); }},
      {"close document", [&] { return pdf.PdfCloseDoc(out.c_str()); }},
  };
  for (const auto& c : noDocument) EXPECT_EQ(c.call(), 0) << c.what << " without a document";

  ASSERT_EQ(pdf.PdfCreateDoc(), 1);
  EXPECT_EQ(pdf.PdfInsertTxt("x", 10, 10), 0) << "text without a page";
  // A page with zero width is refused, and the retry with a proper width succeeds.
  EXPECT_EQ(pdf.PdfCreatePage(1, 0, 2950), 0) << "page without a width";
  ASSERT_EQ(pdf.PdfCreatePage(1, 2100, 2950), 1);
  EXPECT_EQ(pdf.PdfCreatePage(2, 2100, 2950), 0) << "page while one is open";
  EXPECT_EQ(pdf.PdfInsertTxt("x", 10, 10), 0) << "text without a font";
  // An unknown font name is refused; the unpadded "Times-Roman" accepted below shows a plain
  // NUL-ended name also works.
  EXPECT_EQ(pdf.PdfCreateFont("Comic", 9.0f, "TrueType"), 0) << "unknown font";
  EXPECT_EQ(pdf.PdfImportTIFF((dir / "missing.tif").c_str(), 100, 2700, 0, 0, 0, 0.15f, 0), 0);
  // The document is still good after refused calls.
  ASSERT_EQ(pdf.PdfCreateFont("Times-Roman", 9.0f, "TrueType"), 1);
  ASSERT_EQ(pdf.PdfInsertTxt("dopo", 1000, 1000), 1);
  // Closing to a folder that does not exist returns 0, and the next call shows the document is
  // over all the same.
  EXPECT_EQ(pdf.PdfCloseDoc((dir / "no" / "such" / "folder.pdf").c_str()), 0);
  EXPECT_EQ(pdf.PdfInsertTxt("x", 10, 10), 0) << "the failed close still ends the document";

  // A document left open is replaced by the next one.
  ASSERT_EQ(pdf.PdfCreateDoc(), 1);
  ASSERT_EQ(pdf.PdfCreatePage(1, 2100, 2950), 1);
  // Creating a document while one has a page open returns 1 and drops the old one, so the output
  // holds only "nuovo".
  ASSERT_EQ(pdf.PdfCreateDoc(), 1);
  ASSERT_EQ(pdf.PdfCreatePage(1, 2100, 2950), 1);
  ASSERT_EQ(pdf.PdfCreateFont("Times-Bold", 9.0f, "Times-Bold"), 1);
  ASSERT_EQ(pdf.PdfInsertTxt("nuovo", 1000, 1000), 1);
  ASSERT_EQ(pdf.PdfCloseDoc(out.c_str()), 1);
  const auto pages = readWords(out);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].words.size(), 1u);
  EXPECT_EQ(pages[0].words[0].text, "nuovo");
}

// Font and line width are set in a page's content only when they change: every word
// still takes the font and size chosen for it, as when it is the first on its page,
// through font switches and back, a change of size alone, images and lines between.
TEST_F(PdfLayerTest, EachWordAndLineKeepsItsOwnFontAndWidth) {
  struct Step {
    const char* font;  // nullptr: the font stays as it is
    float size;
    const char* word;  // nullptr: an image, then a line of the given style
    int style;
  };
  // The steps switch fonts and back, repeat the same font, change only the size (Foxtrot), and
  // place images and lines of both styles between words.
  const Step steps[] = {
      {"Times-Roman", 9, "Alfa", 0},  {nullptr, 0, "Bravo", 0},         {"Times-Bold", 9, "Charlie", 0},
      {"Times-Roman", 9, "Delta", 0}, {"Times-Roman", 9, "Echo", 0},    {"Times-Roman", 12, "Foxtrot", 0},
      {nullptr, 0, nullptr, 1},       {nullptr, 0, "Golf", 0},          {"Times-Bold", 12, "Hotel", 0},
      {nullptr, 0, nullptr, 0},       {nullptr, 0, nullptr, 0},         {"Times-Roman", 9, "India", 0},
      {nullptr, 0, nullptr, 1},       {"Times-Roman", 9, "Juliett", 0},
  };
  const auto setFont = [&](const char* font, float size) {
    char name[20];
    std::snprintf(name, sizeof name, "%-19s", font);
    return pdf.PdfCreateFont(name, size, "TrueType");
  };
  ASSERT_EQ(pdf.PdfCreateDoc(), 1);
  openPage(1);
  // Words step down 80 units from 2800; the four lines step down 100 units from 1400, to 1100.
  int y = 2800, lineY = 1400;
  std::vector<int> lineStyles;
  for (const auto& s : steps) {
    if (s.font) {
      ASSERT_EQ(setFont(s.font, s.size), 1);
    }
    if (s.word) {
      ASSERT_EQ(pdf.PdfInsertTxt(s.word, 200, y), 1) << s.word;
      y -= 80;
    } else {
      ASSERT_EQ(pdf.PdfImportTIFF(KALVERO_LOGO, 1200, 2600, 0.0f, 0, 0, 0.15f, 0.0f), 1);
      ASSERT_EQ(pdf.PdfLine(s.style, 200, lineY, 1800, lineY), 1);
      lineStyles.push_back(s.style);
      lineY -= 100;
    }
  }
  closePage();
  // Each word again, alone on a page of its own.
  const char* font = nullptr;
  float size = 0;
  int page = 1;
  for (const auto& s : steps) {
    if (s.font) {
      font = s.font;
      size = s.size;
    }
    if (!s.word) continue;
    openPage(++page);
    ASSERT_EQ(setFont(font, size), 1);
    ASSERT_EQ(pdf.PdfInsertTxt(s.word, 200, 2800), 1);
    closePage();
  }
  const fs::path out = dir / "settings.pdf";
  ASSERT_EQ(pdf.PdfCloseDoc(out.c_str()), 1);

  const auto pages = readWords(out);
  // One page for the first pass and one for each of the ten words: 11 pages.
  ASSERT_EQ(pages.size(), static_cast<size_t>(page));
  for (size_t p = 1; p < pages.size(); ++p) {
    ASSERT_EQ(pages[p].words.size(), 1u);
    const Word& alone = pages[p].words[0];
    const Word* w = findWord(pages[0], alone.text);
    ASSERT_NE(w, nullptr) << alone.text;
    // The box width follows the typeface and the box height follows the size; matching the lone
    // copy within 0.01 points means both were right.
    EXPECT_NEAR(w->xMax - w->xMin, alone.xMax - alone.xMin, 0.01) << alone.text << ": font";
    EXPECT_NEAR(w->yMax - w->yMin, alone.yMax - alone.yMin, 0.01) << alone.text << ": size";
  }
  // 0.6 and 0.3 points: 6 and 3 pixels at 720 dpi.
  for (size_t i = 0; i < lineStyles.size(); ++i) {
    const double yPt = kPageHeightPt - pt(1400 - 100 * static_cast<int>(i));
    const fs::path prefix = dir / ("line" + std::to_string(i));
    // At 720 dpi there are 10 pixels per point: a one-pixel column at x = 2834, 40 pixels tall,
    // starting 20 pixels above the line.
    run("pdftoppm -gray -r 720 -f 1 -l 1 -x " + std::to_string(static_cast<int>(pt(1000) * 10)) + " -y " +
        std::to_string(static_cast<int>(yPt * 10) - 20) + " -W 1 -H 40 -singlefile '" + out.string() + "' '" +
        prefix.string() + "'");
    std::ifstream in(prefix.string() + ".pgm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    in >> magic >> width >> height >> maxval;
    in.get();
    std::string column(static_cast<size_t>(width) * height, '\0');
    in.read(column.data(), static_cast<std::streamsize>(column.size()));
    ASSERT_EQ(height, 40);
    // Style 0 should darken about 3 pixels and style 1 about 6; the accepted ranges allow one
    // pixel either way.
    const auto dark = std::count_if(column.begin(), column.end(),
                                    [](char c) { return static_cast<unsigned char>(c) < 128; });
    if (lineStyles[i] == 0) {
      EXPECT_TRUE(dark >= 2 && dark <= 4) << "thin line " << i << ": " << dark << " pixels";
    } else {
      EXPECT_TRUE(dark >= 5 && dark <= 7) << "normal line " << i << ": " << dark << " pixels";
    }
  }
}
