#pragma once
// What tells one state of a file from another without reading it: device, file
// number, size, and modification and status-change times to the nanosecond. The
// status-change time cannot be set back, so a rewrite with its size and
// modification time put back still shows.

#include <sys/stat.h>

#include <cstdint>
#include <optional>

namespace common {

struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t fileNumber = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;

  bool operator==(const FileStamp&) const = default;
};

inline FileStamp fileStampOf(const struct stat& st) {
  const auto ns = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; };
  return FileStamp{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size),
                   ns(st.st_mtim), ns(st.st_ctim)};
}

// None when the file cannot be stat'ed.
inline std::optional<FileStamp> fileStampOf(const char* path) {
  struct stat st {};
  if (::stat(path, &st) != 0) return std::nullopt;
  return fileStampOf(st);
}

}  // namespace common
