/*
 * Keeps one process-wide PDF session that loads the library from a set path or else the API's
 * default, and takes the time from an injected clock when one is set. It also wraps the text and
 * TrueType font calls used by the page printers.
 */
#include "engine/core/PdfSession.h"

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

std::tm PdfSession::now() const {
  if (clock_) return clock_();
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

int putText(std::string_view field, std::int32_t x, std::int32_t y, std::size_t most) {
  // Example: "AB  " with most 10 sends "AB"; an empty or all-blank field sends one blank.
  std::size_t n = std::min(field.size(), most);
  while (n > 0 && field[n - 1] == ' ') --n;
  const std::string text = n == 0 ? std::string(" ") : std::string(field.substr(0, n));
  return pdf().PdfInsertTxt(text.c_str(), x, y);
}

int selectFont(const char* name, float size) {
  char nameField[20] = {};
  char typeField[20] = {};
  std::strncpy(nameField, name, sizeof nameField - 1);
  std::strncpy(typeField, "TrueType", sizeof typeField - 1);
  return pdf().PdfCreateFont(nameField, size, typeField);
}

}  // namespace engine
