#pragma once
// What the previous-documents modules share about their files.

#include <cstddef>

#include "engine/core/Areas.h"
#include "engine/core/records/Record.h"

namespace engine::previous {

inline constexpr std::size_t kRecordLength = records::kLength;

// The document code becomes part of file names that are later deleted: only
// three letters or digits are accepted.
inline bool codeIsSafe(const PrintJobArea& job) {
  for (char c : job.code) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!ok) return false;
  }
  return true;
}

}  // namespace engine::previous
