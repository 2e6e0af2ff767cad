/*
 * Keeps one process-wide session, created on first use, that loads the PDF library from a set or
 * default path and supplies the footer's time.
 */
#include "engine/core/page/PdfSession.h"

#include <algorithm>
#include <cstring>

namespace engine {

PdfSession& PdfSession::instance() {
  static PdfSession session;
  return session;
}

std::string PdfSession::libraryPath() const {
  return libraryPath_.empty() ? pdfutil::PdfApi::defaultLibraryPath() : libraryPath_;
}

bool PdfSession::loadLibrary(std::string* error) { return api_.load(libraryPath(), error); }

// A set clock wins; otherwise local time.
std::tm PdfSession::now() const {
  if (clock_) return clock_();
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

}  // namespace engine
