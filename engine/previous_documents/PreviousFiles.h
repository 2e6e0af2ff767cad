#pragma once
// What the previous-documents modules share about their files.

#include <cstddef>

#include "engine/core/Areas.h"
#include "engine/core/records/Record.h"
#include "engine/runtime/IndexedFile.h"

namespace engine::previous {

// The index holds one record per key: the whole record key.
inline rt::KeySpec indexKey() { return records::keyOf({records::frame::Key}, false); }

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
