// PDFUTIL: the PDF library the print engine loads by name, written over libharu.
// One document is open at a time. Positions are 0.1 mm from the bottom-left corner
// of the page; texts are Windows-1252 bytes printed with the WinAnsi encoding.
// A call made out of order, or one that libharu refuses, returns 0.

#include <hpdf.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/FileNames.h"
#include "common/FileStamp.h"
#include "pdfutil/Fields.h"
#include "pdfutil/PdfExports.h"
#include "pdfutil/TiffImage.h"

namespace {

constexpr float kPointsPerUnit = 72.0f / 254.0f;
constexpr float kThinLine = 0.3f;
constexpr float kNormalLine = 0.6f;

float pt(int units) { return static_cast<float>(units) * kPointsPerUnit; }

struct State {
  HPDF_Doc doc = nullptr;
  HPDF_Page page = nullptr;  // the open page, if any
  HPDF_Font font = nullptr;  // the font of the last PdfCreateFont
  float fontSize = 0;
  // What the open page's content has set so far. Font and line width stay set
  // across text blocks, and a drawn image puts back what it changes, so each is
  // written again only when it changes: libharu spends as much on writing a
  // font setting as on the text itself.
  HPDF_Font pageFont = nullptr;
  float pageFontSize = 0;
  float pageLineWidth = 0;  // 0: none set yet
  int pages = 0;
  HPDF_STATUS error = HPDF_OK;  // first libharu error of the current call
  int limits[5] = {0, 0, 0, 0, 0};
};

State state;

// libharu reports here; nothing may unwind through it, so the error is only kept.
void HPDF_STDCALL onError(HPDF_STATUS errorNo, HPDF_STATUS, void*) {
  if (state.error == HPDF_OK) state.error = errorNo;
}

// Starts a call: clears the error left by an earlier call so it fails only that one.
void beginCall() {
  state.error = HPDF_OK;
  if (state.doc) HPDF_ResetError(state.doc);
}

int result(bool ok) { return ok && state.error == HPDF_OK ? 1 : 0; }

void forgetPageSettings() {
  state.pageFont = nullptr;
  state.pageFontSize = 0;
  state.pageLineWidth = 0;
}

void freeDocument() {
  if (state.doc) HPDF_Free(state.doc);
  state.doc = nullptr;
  state.page = nullptr;
  state.font = nullptr;
  state.fontSize = 0;
  state.pages = 0;
  forgetPageSettings();
}

// The last image read, with the file it came from: a batch draws the same logo on
// every document, and decoding it costs more than drawing a page of text. Read again
// whenever the file is another or has changed.
struct LastImage {
  std::string path;
  common::FileStamp identity;
  pdfutil::TiffImage tiff;
  // A bilevel image as libharu encoded it for the first document that drew it.
  std::vector<HPDF_BYTE> encoded;
};
LastImage lastImage;

// The image named `name` (another spelling of it when that one is missing), read once
// while its file stays the same; one stat for a name found as written.
LastImage* imageNamed(const std::string& name) {
  std::string path = name;
  auto identity = common::fileStampOf(path.c_str());
  if (!identity) {
    const auto found = common::findNoCase(std::filesystem::path(name));
    if (found) {
      path = found->string();
      identity = common::fileStampOf(path.c_str());
    }
  }
  if (identity && lastImage.path == path && lastImage.identity == *identity) return &lastImage;
  lastImage = LastImage{};
  pdfutil::TiffImage tiff;
  std::string error;
  if (!pdfutil::readTiff(path, tiff, error)) return nullptr;
  // Without an identity the image serves this call only.
  lastImage =
      LastImage{identity ? path : std::string(), identity.value_or(common::FileStamp{}), std::move(tiff), {}};
  return &lastImage;
}

// The bytes of an image's stream as libharu holds them.
std::vector<HPDF_BYTE> streamBytes(HPDF_Image image) {
  std::vector<HPDF_BYTE> bytes;
  const HPDF_UINT buffers = HPDF_MemStream_GetBufCount(image->stream);
  for (HPDF_UINT i = 0; i < buffers; ++i) {
    HPDF_UINT length = 0;
    const HPDF_BYTE* data = HPDF_MemStream_GetBufPtr(image->stream, i, &length);
    if (!data) return {};
    bytes.insert(bytes.end(), data, data + length);
  }
  return bytes;
}

// Compressed with CCITT: BlackIs1 tells the reader how the encoded runs map back,
// and it is right only for images whose 0 bit is black. libharu encodes the image
// again for every document, at a cost above drawing the rest of a form, and the
// bytes come out the same each time: after the first document the image is made
// from its top row alone, then given its whole height and the bytes of that first
// encoding, which is the very image libharu would have made.
HPDF_Image loadBilevel(LastImage& image) {
  const pdfutil::TiffImage& tiff = image.tiff;
  const HPDF_BOOL blackIs1 = tiff.minIsBlack ? HPDF_TRUE : HPDF_FALSE;
  const bool again = !image.encoded.empty();
  HPDF_Image made =
      HPDF_Image_LoadRaw1BitImageFromMem(state.doc, tiff.samples.data(), tiff.width, again ? 1 : tiff.height,
                                         tiff.lineBytes, blackIs1, HPDF_TRUE);
  if (!made || state.error != HPDF_OK || !made->filterParams) return made;
  if (!again) {
    image.encoded = streamBytes(made);
    return made;
  }
  HPDF_Dict_AddNumber(made, "Height", static_cast<HPDF_INT32>(tiff.height));
  HPDF_Dict_AddNumber(made->filterParams, "Rows", static_cast<HPDF_INT32>(tiff.height));
  HPDF_MemStream_FreeData(made->stream);
  HPDF_Stream_Write(made->stream, image.encoded.data(), static_cast<HPDF_UINT>(image.encoded.size()));
  return made;
}

HPDF_Image loadImage(LastImage& image) {
  using Kind = pdfutil::TiffImage::Kind;
  const pdfutil::TiffImage& tiff = image.tiff;
  switch (tiff.kind) {
    case Kind::Bilevel: return loadBilevel(image);
    case Kind::Gray:
      return HPDF_LoadRawImageFromMem(state.doc, tiff.samples.data(), tiff.width, tiff.height,
                                      HPDF_CS_DEVICE_GRAY, 8);
    case Kind::Rgb:
      return HPDF_LoadRawImageFromMem(state.doc, tiff.samples.data(), tiff.width, tiff.height,
                                      HPDF_CS_DEVICE_RGB, 8);
  }
  return nullptr;
}

// Every document allocates and frees its page streams and their compressed
// copies. glibc would give the freed top of the heap back to the system after
// each document (and map the largest buffers anew each time), then ask for the
// memory again for the next one: costly system calls on every document. The
// memory kept for reuse stays well within a few MB.
void keepFreedMemory() {
#if defined(__GLIBC__)
  static const bool done = [] {
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
    mallopt(M_TOP_PAD, 1 << 20);
    return true;
  }();
  (void)done;
#endif
}

}  // namespace

extern "C" {

// The limits are kept for the document; nothing depends on them.
int PdfSetDocumentLimits(int a, int b, int c, int d, int e) {
  const int values[5] = {a, b, c, d, e};
  for (int i = 0; i < 5; ++i) state.limits[i] = values[i];
  return 1;
}

int PdfCreateDoc(void) {
  freeDocument();  // a document left open by a failed job
  keepFreedMemory();
  state.error = HPDF_OK;
  state.doc = HPDF_New(onError, nullptr);
  if (!state.doc) return 0;
  HPDF_SetCompressionMode(state.doc, HPDF_COMP_ALL);
  if (state.error != HPDF_OK) {
    freeDocument();
    return 0;
  }
  return 1;
}

int PdfCreatePage(int /*pageNumber*/, int width, int height) {
  beginCall();
  if (!state.doc || state.page || width <= 0 || height <= 0) return 0;
  HPDF_Page page = HPDF_AddPage(state.doc);
  if (!page) return 0;
  HPDF_Page_SetWidth(page, pt(width));
  HPDF_Page_SetHeight(page, pt(height));
  if (state.error != HPDF_OK) return 0;
  state.page = page;
  forgetPageSettings();
  ++state.pages;
  return 1;
}

int PdfClosePage(void) {
  beginCall();
  if (!state.page) return 0;
  state.page = nullptr;
  return 1;
}

// Texts are drawn as they come, each in its own text block, so the text object
// calls only need an open page.
int PdfCreateObjTxt(void) {
  beginCall();
  return state.page ? 1 : 0;
}

int PdfAddObjTxt(void) {
  beginCall();
  return state.page ? 1 : 0;
}

// The type ("TrueType" or "Times-Bold") adds nothing: the name picks a standard font.
int PdfCreateFont(const char* name20, float size, const char* /*type20*/) {
  beginCall();
  if (!state.doc || !name20 || !(size > 0)) return 0;
  const std::string name = pdfutil::fieldName(name20, pdfutil::kFontNameWidth);
  if (name.empty()) return 0;
  HPDF_Font font = HPDF_GetFont(state.doc, name.c_str(), "WinAnsiEncoding");
  if (!font || state.error != HPDF_OK) return 0;
  state.font = font;
  state.fontSize = size;
  return 1;
}

// (x, y) is the start of the baseline; leading blanks print.
int PdfInsertTxt(const char* text150, int x, int y) {
  beginCall();
  if (!state.page || !state.font || !text150) return 0;
  const std::string text = pdfutil::fieldBytes(text150, pdfutil::kTextWidth);
  if (text.empty()) return 1;
  HPDF_Page_BeginText(state.page);
  if (state.font != state.pageFont || state.fontSize != state.pageFontSize) {
    HPDF_Page_SetFontAndSize(state.page, state.font, state.fontSize);
    if (state.error == HPDF_OK) {
      state.pageFont = state.font;
      state.pageFontSize = state.fontSize;
    }
  }
  HPDF_Page_TextOut(state.page, pt(x), pt(y), text.c_str());
  HPDF_Page_EndText(state.page);
  return result(true);
}

// Style 0 is the thin rule under column headings, anything else a normal line.
int PdfLine(int style, int x1, int y1, int x2, int y2) {
  beginCall();
  if (!state.page) return 0;
  const float width = style == 0 ? kThinLine : kNormalLine;
  if (width != state.pageLineWidth) {
    HPDF_Page_SetLineWidth(state.page, width);
    if (state.error == HPDF_OK) state.pageLineWidth = width;
  }
  HPDF_Page_MoveTo(state.page, pt(x1), pt(y1));
  HPDF_Page_LineTo(state.page, pt(x2), pt(y2));
  HPDF_Page_Stroke(state.page);
  return result(true);
}

// (x, y) is the lower-left corner; `scale` is points per image pixel (0 means 1).
// The other values are accepted and unused.
int PdfImportTIFF(const char* name200, int x, int y, float /*f1*/, int /*i1*/, int /*i2*/, float scale,
                  float /*f3*/) {
  beginCall();
  if (!state.page || !name200) return 0;
  const std::string name = pdfutil::fieldName(name200, pdfutil::kImageNameWidth);
  if (name.empty()) return 0;
  LastImage* loaded = imageNamed(name);
  if (!loaded) return 0;
  const pdfutil::TiffImage* tiff = &loaded->tiff;
  HPDF_Image image = loadImage(*loaded);
  if (!image || state.error != HPDF_OK) return 0;
  const float perPixel = scale > 0 ? scale : 1.0f;
  HPDF_Page_DrawImage(state.page, image, pt(x), pt(y), static_cast<float>(tiff->width) * perPixel,
                      static_cast<float>(tiff->height) * perPixel);
  return result(true);
}

// Completes the open page, writes the document and frees it, whatever the outcome.
int PdfCloseDoc(const char* path256) {
  beginCall();
  if (!state.doc) return 0;
  const std::string path = pdfutil::fieldName(path256, pdfutil::kPathWidth);
  bool ok = state.pages > 0 && !path.empty();
  if (ok) {
    state.page = nullptr;
    ok = HPDF_SaveToFile(state.doc, path.c_str()) == HPDF_OK && state.error == HPDF_OK;
    if (!ok) {
      std::error_code ec;
      std::filesystem::remove(path, ec);  // no half-written document
    }
  }
  freeDocument();
  return ok ? 1 : 0;
}

}  // extern "C"
