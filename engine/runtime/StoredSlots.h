#pragma once
// Reading the slots of an indexed file's data file by position: each slot is a
// record and its line end. Shared by the open, which loads the slots, and by the
// indexes and reads of a file whose records are left in the file.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string_view>
#include <vector>

namespace rt::stored {

// Reads `size` bytes at `at`; false when the file holds fewer.
inline bool readAt(int file, char* out, std::size_t size, std::size_t at) {
  while (size > 0) {
    const ssize_t n = pread(file, out, size, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    at += static_cast<std::size_t>(n);
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Calls `each(slot, record)` for the records stored in `file`, read a chunk of
// whole slots at a time. False when the file ends inside a record or a record
// lacks its line end.
template <class Each>
bool forEachStored(int file, std::size_t recordLength, Each each) {
  const std::size_t slotSize = recordLength + 1;
  std::vector<char> chunk(std::max<std::size_t>(1, (64 * 1024) / slotSize) * slotSize);
  std::size_t slot = 0, at = 0;
  while (true) {
    ssize_t n = pread(file, chunk.data(), chunk.size(), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    std::size_t have = static_cast<std::size_t>(n);
    if (have % slotSize != 0) {  // a short read: complete the last slot, or find the file cut
      const std::size_t rest = slotSize - have % slotSize;
      if (!readAt(file, chunk.data() + have, rest, at + have)) return false;
      have += rest;
    }
    for (std::size_t i = 0; i < have; i += slotSize) {
      if (chunk[i + recordLength] != '\n') return false;
      each(slot++, std::string_view(chunk.data() + i, recordLength));
    }
    at += have;
  }
}

}  // namespace rt::stored
