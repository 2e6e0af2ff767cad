#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace common {

// File names are matched without regard to case: the programs name the same file
// "Orvel.PDF" and "Orvel.pdf", ".DAT" and ".dat". Returns the existing entry of
// `folder` whose name equals `name` ignoring ASCII case (an exact match wins),
// or nothing when there is none.
std::optional<std::filesystem::path> findNoCase(const std::filesystem::path& folder,
                                                const std::string& name);

// As findNoCase for a whole path: the folder is taken as it is, the last
// component is matched without regard to case.
std::optional<std::filesystem::path> findNoCase(const std::filesystem::path& path);

bool equalsNoCase(const std::string& a, const std::string& b);

}  // namespace common
