#include "common/FileNames.h"

#include <map>
#include <system_error>
#include <vector>

namespace common {

namespace {
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

struct FileLookupScope::Seen {
  std::map<std::string, std::filesystem::file_type, std::less<>> types;
  // A folder's entry names; nothing when it could not be listed.
  std::map<std::string, std::optional<std::vector<std::string>>, std::less<>> listings;
};

namespace {

thread_local FileLookupScope::Seen* current = nullptr;

std::filesystem::file_type statType(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::status(path, ec).type();
}

// The entries of `folder`, read to the end; nothing when the listing failed.
std::optional<std::vector<std::string>> listFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  if (ec) return std::nullopt;
  std::vector<std::string> names;
  for (; it != end; it.increment(ec)) {
    if (ec) return std::nullopt;
    names.push_back(it->path().filename().string());
  }
  return names;
}

// An entry of `folder` named `name` ignoring case, for a name not found as written.
std::optional<std::filesystem::path> otherSpelling(const std::filesystem::path& folder,
                                                   const std::string& name) {
  if (!current) {
    // One pass, stopping at the first match, as no listing is kept.
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    if (ec) return std::nullopt;
    for (; it != end; it.increment(ec)) {
      if (ec) return std::nullopt;
      if (equalsNoCase(it->path().filename().string(), name)) return it->path();
    }
    return std::nullopt;
  }
  auto at = current->listings.find(folder.native());
  if (at == current->listings.end()) at = current->listings.emplace(folder.native(), listFolder(folder)).first;
  if (!at->second) return std::nullopt;
  for (const auto& entry : *at->second)
    if (equalsNoCase(entry, name)) return folder / entry;
  return std::nullopt;
}

}  // namespace

bool equalsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

std::filesystem::file_type fileTypeOf(const std::filesystem::path& path) {
  if (!current) return statType(path);
  auto at = current->types.find(path.native());
  if (at == current->types.end()) at = current->types.emplace(path.native(), statType(path)).first;
  return at->second;
}

std::optional<std::filesystem::path> findNoCase(const std::filesystem::path& folder,
                                                const std::string& name) {
  auto exact = folder / name;
  const auto type = fileTypeOf(exact);
  if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none)
    return exact;
  return otherSpelling(folder, name);
}

std::optional<std::filesystem::path> findNoCase(const std::filesystem::path& path) {
  auto folder = path.parent_path();
  if (folder.empty()) folder = ".";
  return findNoCase(folder, path.filename().string());
}

FileLookupScope::FileLookupScope() : seen_(new Seen), outer_(current) { current = seen_; }

FileLookupScope::~FileLookupScope() {
  current = outer_;
  delete seen_;
}

void filesChanged() {
  if (!current) return;
  current->types.clear();
  current->listings.clear();
}

}  // namespace common
