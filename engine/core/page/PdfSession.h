#pragma once
// The engine's one PDF library, where it is loaded from, and the clock the page
// footer prints. Every page printer draws through this session; the document being
// printed is the library's own business.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "pdfutil/PdfApi.h"

namespace engine {

class PdfSession {
 public:
  static PdfSession& instance();

  pdfutil::PdfApi& api() { return api_; }

  // The PDF library is loaded from here; empty means PDFUTIL.so beside the engine.
  void setLibraryPath(std::string path) { libraryPath_ = std::move(path); }
  std::string libraryPath() const;

  // Loads the library unless the same one is loaded already.
  bool loadLibrary(std::string* error = nullptr);

  // Date and time printed in the page footer; tests pin them.
  using Clock = std::function<std::tm()>;
  void setClock(Clock clock) { clock_ = std::move(clock); }
  std::tm now() const;

 private:
  PdfSession() = default;
  pdfutil::PdfApi api_;
  std::string libraryPath_;
  Clock clock_;
};

inline pdfutil::PdfApi& pdf() { return PdfSession::instance().api(); }

}  // namespace engine
