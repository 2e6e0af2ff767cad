// A stand-in for PDFUTIL.so in the engine's tests: the same functions, loaded the same
// way, each appending one line about the call to the file named by PDFUTIL_RECORD.
//
// Line format (one call per line, fields separated by one TAB, ended by LF):
//   <function name> TAB <argument 1> TAB <argument 2> ... LF
// - Arguments in the order the function takes them; none for PdfCreateDoc,
//   PdfClosePage, PdfCreateObjTxt and PdfAddObjTxt.
// - Integers in decimal ("-5", "2950"); floats in the shortest form that reads back
//   exactly ("9", "0.15", "0").
// - Texts are the bytes the library would read: up to the first NUL, never past the
//   field width (text 150, font name and type 20, TIFF name 200, path 256), trailing
//   blanks kept. Windows-1252 bytes are written as they are; a backslash, TAB, LF, any
//   other byte below 0x20 and 0x7F are written as \xHH (two upper-case hex digits).
//   An empty text is an empty field.
//   Example: the text `Città` at (1300, 2800) gives the line
//     PdfInsertTxt<TAB>Citt<0xE0><TAB>1300<TAB>2800
//   and the text `A\B` is written as the field `A\x5CB`.
//
// Every call returns 1, except those named in PDFUTIL_FAIL: a comma-separated list of
// "Name" (every call of Name fails) or "Name#N" (the N-th call of Name since the
// library was loaded fails, counted from 1). A failed call is recorded all the same
// and returns 0. PdfCloseDoc also writes a small one-page PDF to its path, unless it
// fails. Without PDFUTIL_RECORD nothing is recorded.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "pdfutil/Fields.h"
#include "pdfutil/PdfExports.h"

namespace {

std::map<std::string, int> callCounts;

std::string escaped(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\\' || c < 0x20 || c == 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string num(int v) { return std::to_string(v); }

std::string num(float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("nan");
}

bool failing(const std::string& name, int call) {
  const char* list = std::getenv("PDFUTIL_FAIL");
  if (!list) return false;
  std::string all = list;
  size_t start = 0;
  while (start <= all.size()) {
    size_t comma = all.find(',', start);
    if (comma == std::string::npos) comma = all.size();
    const std::string item = all.substr(start, comma - start);
    const size_t hash = item.find('#');
    if (item.substr(0, hash) == name &&
        (hash == std::string::npos || std::atoi(item.c_str() + hash + 1) == call))
      return true;
    start = comma + 1;
  }
  return false;
}

// Records the call and tells whether it succeeds.
int record(const std::string& name, std::initializer_list<std::string> args) {
  const int call = ++callCounts[name];
  if (const char* path = std::getenv("PDFUTIL_RECORD")) {
    if (FILE* f = std::fopen(path, "ab")) {
      std::string line = name;
      for (const auto& a : args) line += "\t" + a;
      line += "\n";
      std::fwrite(line.data(), 1, line.size(), f);
      std::fclose(f);
    }
  }
  return failing(name, call) ? 0 : 1;
}

std::string text(const char* field, std::size_t width) { return escaped(pdfutil::fieldBytes(field, width)); }

void writeSmallPdf(const std::string& path) {
  const char* objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 836.22] >>",
  };
  std::string pdf = "%PDF-1.4\n";
  std::string xref = "xref\n0 4\n0000000000 65535 f \n";
  for (int i = 0; i < 3; ++i) {
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
    xref += entry;
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xrefAt = pdf.size();
  pdf += xref + "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(pdf.data(), 1, pdf.size(), f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" {

int PdfSetDocumentLimits(int a, int b, int c, int d, int e) {
  return record("PdfSetDocumentLimits", {num(a), num(b), num(c), num(d), num(e)});
}
int PdfCreateDoc(void) { return record("PdfCreateDoc", {}); }
int PdfCreatePage(int pageNumber, int width, int height) {
  return record("PdfCreatePage", {num(pageNumber), num(width), num(height)});
}
int PdfClosePage(void) { return record("PdfClosePage", {}); }
int PdfCreateObjTxt(void) { return record("PdfCreateObjTxt", {}); }
int PdfAddObjTxt(void) { return record("PdfAddObjTxt", {}); }
int PdfCreateFont(const char* name20, float size, const char* type20) {
  return record("PdfCreateFont",
                {text(name20, pdfutil::kFontNameWidth), num(size), text(type20, pdfutil::kFontTypeWidth)});
}
int PdfInsertTxt(const char* text150, int x, int y) {
  return record("PdfInsertTxt", {text(text150, pdfutil::kTextWidth), num(x), num(y)});
}
int PdfLine(int style, int x1, int y1, int x2, int y2) {
  return record("PdfLine", {num(style), num(x1), num(y1), num(x2), num(y2)});
}
int PdfImportTIFF(const char* name200, int x, int y, float f1, int i1, int i2, float f2, float f3) {
  return record("PdfImportTIFF", {text(name200, pdfutil::kImageNameWidth), num(x), num(y), num(f1), num(i1),
                                  num(i2), num(f2), num(f3)});
}
int PdfCloseDoc(const char* path256) {
  const int ok = record("PdfCloseDoc", {text(path256, pdfutil::kPathWidth)});
  if (ok) writeSmallPdf(pdfutil::fieldName(path256, pdfutil::kPathWidth));
  return ok;
}

}  // extern "C"
