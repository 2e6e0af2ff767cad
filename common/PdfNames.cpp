#include "common/PdfNames.h"

#include <filesystem>

namespace common {

std::string makerPdfName(std::string_view dataFileName) {
  std::string name = std::filesystem::path(dataFileName).stem().string();
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name + ".PDF";
}

std::string deskPdfPath(std::string_view dataFilePath) {
  // Four characters of UTF-8 text, not bytes; a path of fewer is kept whole.
  std::size_t end = dataFilePath.size();
  int cut = 0;
  for (; cut < 4 && end > 0; ++cut) {
    do --end;
    while (end > 0 && (static_cast<unsigned char>(dataFilePath[end]) & 0xC0) == 0x80);
  }
  if (cut < 4) end = dataFilePath.size();
  return std::string(dataFilePath.substr(0, end)) + ".pdf";
}

}  // namespace common
