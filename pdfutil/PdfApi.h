#pragma once
// The PDF library as the engine sees it: a shared library loaded by absolute path
// whose functions are found by name at their first use. A function that cannot be
// resolved, or a library that is not loaded, makes the call fail (result 0).
// Texts are Windows-1252 bytes in fixed fields, ended by a NUL or by the field width.

#include <array>
#include <string>

namespace pdfutil {

class PdfApi {
 public:
  PdfApi() = default;
  ~PdfApi();
  PdfApi(const PdfApi&) = delete;
  PdfApi& operator=(const PdfApi&) = delete;

  // "PDFUTIL.so" in the folder of the binary holding this code (the engine library).
  static std::string defaultLibraryPath();
  // "PDFUTIL.so" in `folder`, whatever the case of the installed name.
  static std::string libraryPathIn(const std::string& folder);

  // Loads the library; false with a readable reason when it cannot be loaded.
  // Loading the path already loaded keeps it; another path replaces it.
  bool load(const std::string& path, std::string* error = nullptr);
  bool loaded() const { return handle_ != nullptr; }
  void unload();

  int PdfSetDocumentLimits(int a, int b, int c, int d, int e);
  int PdfCreateDoc();
  int PdfCreatePage(int pageNumber, int width, int height);
  int PdfClosePage();
  int PdfCreateObjTxt();
  int PdfAddObjTxt();
  int PdfCreateFont(const char* name20, float size, const char* type20);
  int PdfInsertTxt(const char* text150, int x, int y);
  int PdfLine(int style, int x1, int y1, int x2, int y2);
  int PdfImportTIFF(const char* name200, int x, int y, float f1, int i1, int i2, float f2, float f3);
  int PdfCloseDoc(const char* path256);

 private:
  enum Fn {
    SetDocumentLimits,
    CreateDoc,
    CreatePage,
    ClosePage,
    CreateObjTxt,
    AddObjTxt,
    CreateFont,
    InsertTxt,
    Line,
    ImportTIFF,
    CloseDoc,
    FnCount
  };
  void* resolve(const char* name);
  void* function(Fn fn, const char* name);
  void* handle_ = nullptr;
  std::string path_;
  std::array<void*, FnCount> functions_{};  // resolved at first use
};

}  // namespace pdfutil
