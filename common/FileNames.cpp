#include "common/FileNames.h"

#include <system_error>

namespace common {

namespace {
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool equalsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

std::optional<std::filesystem::path> findNoCase(const std::filesystem::path& folder,
                                                const std::string& name) {
  std::error_code ec;
  const auto exact = folder / name;
  if (std::filesystem::exists(exact, ec)) return exact;
  std::filesystem::directory_iterator it(folder, ec), end;
  if (ec) return std::nullopt;
  for (; it != end; it.increment(ec)) {
    if (ec) return std::nullopt;
    if (equalsNoCase(it->path().filename().string(), name)) return it->path();
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> findNoCase(const std::filesystem::path& path) {
  auto folder = path.parent_path();
  if (folder.empty()) folder = ".";
  return findNoCase(folder, path.filename().string());
}

}  // namespace common
