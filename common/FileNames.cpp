#include "common/FileNames.h"

#include <dirent.h>

#include <cerrno>
#include <map>
#include <string_view>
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

// Calls `each(name)` for the entries of `folder` until it returns true; false when the
// folder cannot be read to the end. The C calls take fewer system calls than a
// directory_iterator, which counts where lookups run for every document. Each name is a
// view of the C library's entry, valid during the call only: reading costs no allocation.
template <class Each>
bool forEachEntry(const std::filesystem::path& folder, Each each) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  bool whole = true;
  while (true) {
    errno = 0;
    const dirent* e = readdir(dir);
    if (!e) {
      whole = errno == 0;
      break;
    }
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (each(name)) break;
  }
  closedir(dir);
  return whole;
}

// The entries of `folder`, read to the end; nothing when the listing failed.
std::optional<std::vector<std::string>> listFolder(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  if (!forEachEntry(folder, [&](std::string_view name) {
        names.emplace_back(name);
        return false;
      }))
    return std::nullopt;
  return names;
}

// The current scope's listing of `folder`, taken at its first use.
const std::optional<std::vector<std::string>>& listingOf(const std::filesystem::path& folder) {
  auto at = current->listings.find(folder.native());
  if (at == current->listings.end())
    at = current->listings.emplace(folder.native(), listFolder(folder)).first;
  return at->second;
}

// An entry of `folder` named `name` ignoring case, for a name not found as written.
std::optional<std::filesystem::path> otherSpelling(const std::filesystem::path& folder,
                                                   const std::string& name) {
  if (!current) {
    // One pass, stopping at the first match, as no listing is kept.
    std::optional<std::filesystem::path> found;
    forEachEntry(folder, [&](std::string_view entry) {
      if (equalsNoCase(entry, name)) found = folder / entry;
      return found.has_value();
    });
    return found;
  }
  const auto& listing = listingOf(folder);
  if (!listing) return std::nullopt;
  for (const auto& entry : *listing)
    if (equalsNoCase(entry, name)) return folder / entry;
  return std::nullopt;
}

}  // namespace

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

std::string foldCase(std::string name) {
  for (char& c : name) c = lowerAscii(c);
  return name;
}

std::vector<std::filesystem::path> otherSpellings(const std::filesystem::path& folder,
                                                  const std::string& name) {
  std::vector<std::filesystem::path> found;
  forEachEntry(folder, [&](std::string_view entry) {
    if (entry != name && equalsNoCase(entry, name)) found.push_back(folder / entry);
    return false;
  });
  return found;
}

std::filesystem::file_type fileTypeOf(const std::filesystem::path& path) {
  if (!current) return statType(path);
  auto at = current->types.find(path.native());
  if (at == current->types.end()) at = current->types.emplace(path.native(), statType(path)).first;
  return at->second;
}

std::optional<std::filesystem::path> findNoCase(const std::filesystem::path& folder,
                                                const std::string& name) {
  // A folder already listed in this scope answers without a stat.
  if (current && name.find('/') == std::string::npos && current->listings.count(folder.native())) {
    if (const auto& listing = listingOf(folder)) {
      for (const auto& entry : *listing)
        if (entry == name) return folder / entry;
      return otherSpelling(folder, name);
    }
  }
  auto exact = folder / name;
  const auto type = fileTypeOf(exact);
  if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none) return exact;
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
