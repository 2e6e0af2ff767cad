#include "pdfutil/PdfApi.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

#include "common/FileNames.h"
#include "pdfutil/PdfExports.h"

namespace pdfutil {

namespace {

std::string selfFolder() {
  Dl_info info{};
  std::error_code ec;
  std::filesystem::path binary;
  if (dladdr(reinterpret_cast<void*>(&selfFolder), &info) && info.dli_fname && *info.dli_fname)
    binary = std::filesystem::absolute(info.dli_fname, ec);
  // The main program may be named as it was started: its own link is exact.
  if (binary.empty() || !std::filesystem::exists(binary, ec))
    binary = std::filesystem::read_symlink("/proc/self/exe", ec);
  return binary.parent_path().string();
}

constexpr const char* kLibraryName = "PDFUTIL.so";

std::optional<std::string> libraryIn(const std::string& folder) {
  const auto found = common::findNoCase(folder, kLibraryName);
  return found ? std::optional<std::string>(found->string()) : std::nullopt;
}

}  // namespace

PdfApi::~PdfApi() { unload(); }

std::string PdfApi::defaultLibraryPath() {
  // Where this code was loaded from does not change while it stays loaded, nor the
  // library found there while it is kept loaded (a load of the same path reuses it).
  static const std::string folder = selfFolder();
  static std::mutex mutex;
  static std::string found;
  const std::lock_guard<std::mutex> lock(mutex);
  if (found.empty()) found = libraryIn(folder).value_or("");
  return found.empty() ? libraryPathIn(folder) : found;
}

std::string PdfApi::libraryPathIn(const std::string& folder) {
  return libraryIn(folder).value_or((std::filesystem::path(folder) / kLibraryName).string());
}

bool PdfApi::load(const std::string& path, std::string* error) {
  if (handle_ && path == path_) return true;
  unload();
  // An absolute path: a bare name would be looked up in the system folders.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    if (error) {
      const char* why = dlerror();
      *error = why ? why : "cannot load " + path;
    }
    return false;
  }
  path_ = path;
  return true;
}

void PdfApi::unload() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
  path_.clear();
  functions_.fill(nullptr);
}

void* PdfApi::resolve(const char* name) { return handle_ ? dlsym(handle_, name) : nullptr; }

void* PdfApi::function(Fn fn, const char* name) {
  if (!functions_[fn]) functions_[fn] = resolve(name);
  return functions_[fn];
}

// Each call finds its function by name; an unknown name is a failed call.
#define PDFAPI_CALL(fn, name, ...)                                     \
  do {                                                                 \
    auto f = reinterpret_cast<decltype(&::name)>(function(fn, #name)); \
    return f ? f(__VA_ARGS__) : 0;                                     \
  } while (0)

int PdfApi::PdfSetDocumentLimits(int a, int b, int c, int d, int e) {
  PDFAPI_CALL(SetDocumentLimits, PdfSetDocumentLimits, a, b, c, d, e);
}
int PdfApi::PdfCreateDoc() { PDFAPI_CALL(CreateDoc, PdfCreateDoc); }
int PdfApi::PdfCreatePage(int pageNumber, int width, int height) {
  PDFAPI_CALL(CreatePage, PdfCreatePage, pageNumber, width, height);
}
int PdfApi::PdfClosePage() { PDFAPI_CALL(ClosePage, PdfClosePage); }
int PdfApi::PdfCreateObjTxt() { PDFAPI_CALL(CreateObjTxt, PdfCreateObjTxt); }
int PdfApi::PdfAddObjTxt() { PDFAPI_CALL(AddObjTxt, PdfAddObjTxt); }
int PdfApi::PdfCreateFont(const char* name20, float size, const char* type20) {
  PDFAPI_CALL(CreateFont, PdfCreateFont, name20, size, type20);
}
int PdfApi::PdfInsertTxt(const char* text150, int x, int y) {
  PDFAPI_CALL(InsertTxt, PdfInsertTxt, text150, x, y);
}
int PdfApi::PdfLine(int style, int x1, int y1, int x2, int y2) {
  PDFAPI_CALL(Line, PdfLine, style, x1, y1, x2, y2);
}
int PdfApi::PdfImportTIFF(const char* name200, int x, int y, float f1, int i1, int i2, float f2, float f3) {
  PDFAPI_CALL(ImportTIFF, PdfImportTIFF, name200, x, y, f1, i1, i2, f2, f3);
}
int PdfApi::PdfCloseDoc(const char* path256) { PDFAPI_CALL(CloseDoc, PdfCloseDoc, path256); }

#undef PDFAPI_CALL

}  // namespace pdfutil
