#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// File names are matched without regard to case: the programs name the same file
// "Orvel.PDF" and "Orvel.pdf", ".DAT" and ".dat". Returns the existing entry of
// `folder` whose name equals `name` ignoring ASCII case (an exact match wins),
// or nothing when there is none.
std::optional<std::filesystem::path> findNoCase(const std::filesystem::path& folder, const std::string& name);

// As findNoCase for a whole path: the folder is taken as it is, the last
// component is matched without regard to case.
std::optional<std::filesystem::path> findNoCase(const std::filesystem::path& path);

// The type of the file at `path` as one stat gives it (not_found when missing,
// none when the stat failed otherwise).
std::filesystem::file_type fileTypeOf(const std::filesystem::path& path);

// Lookups of one job. While a scope lives on this thread, each path's stat and
// each folder's listing (for names not found as written) are taken once and
// reused; every file the job creates, renames or deletes must be followed by
// filesChanged(), which forgets them. Nothing outlives the scope.
class FileLookupScope {
 public:
  FileLookupScope();
  ~FileLookupScope();
  FileLookupScope(const FileLookupScope&) = delete;
  FileLookupScope& operator=(const FileLookupScope&) = delete;

  struct Seen;

 private:
  Seen* seen_;
  Seen* outer_;
};

// The current scope's stats and listings no longer hold; without a scope, nothing to do.
void filesChanged();

bool equalsNoCase(std::string_view a, std::string_view b);

// `name` with its ASCII letters in lower case: one key for every spelling of a name.
std::string foldCase(std::string name);

// The entries of `folder` named `name` ignoring ASCII case but spelled otherwise,
// found in one pass that compares each entry as it is read (no listing is kept, with
// or without a scope); what was found before a failed read when the folder cannot be
// read to the end.
std::vector<std::filesystem::path> otherSpellings(const std::filesystem::path& folder,
                                                  const std::string& name);

}  // namespace common
