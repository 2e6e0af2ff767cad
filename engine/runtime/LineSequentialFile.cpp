#include "engine/runtime/LineSequentialFile.h"

#include <cerrno>
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "common/FileNames.h"
#include "engine/runtime/Field.h"
#include "engine/runtime/Files.h"

namespace rt {

namespace {
FileStatus openFailure() {
  return errno == EACCES || errno == EPERM ? status::PermissionDenied : status::PermanentError;
}
}  // namespace

LineSequentialFile::LineSequentialFile(std::filesystem::path path, std::size_t recordLength)
    : RecordFile(std::move(path), recordLength) {}

LineSequentialFile::~LineSequentialFile() {
  if (fp_) std::fclose(fp_);
  std::free(line_);
}

FileStatus LineSequentialFile::open(OpenMode mode) {
  if (open_) return done(status::AlreadyOpen);
  const std::filesystem::path p = resolveNoCase(path_);
  const char* how = nullptr;
  switch (mode) {
    case OpenMode::Input:
      if (common::fileTypeOf(p) != std::filesystem::file_type::regular) return done(status::FileNotFound);
      how = "rb";
      break;
    case OpenMode::Output: how = "wb"; break;
    case OpenMode::Extend: how = "ab"; break;
    case OpenMode::InputOutput: return done(status::PermissionDenied);  // no update in place
  }
  fp_ = std::fopen(p.c_str(), how);
  if (mode != OpenMode::Input) common::filesChanged();
  if (!fp_) return done(openFailure());
  open_ = true;
  mode_ = mode;
  return done(status::Ok);
}

FileStatus LineSequentialFile::close() {
  if (!open_) return done(status::NotOpen);
  const int rc = std::fclose(fp_);
  fp_ = nullptr;
  open_ = false;
  return done(rc == 0 ? status::Ok : status::PermanentError);
}

FileStatus LineSequentialFile::readNext() {
  if (!open_ || mode_ != OpenMode::Input) return done(status::NotOpenInput);
  // The stream's own line reader: it finds the line end within its buffer.
  errno = 0;
  const ssize_t n = getline(&line_, &lineCapacity_, fp_);
  if (std::ferror(fp_) || (n < 0 && errno == ENOMEM)) return done(status::PermanentError);
  if (n < 0) return done(status::AtEnd);
  std::size_t size = static_cast<std::size_t>(n);
  if (size > 0 && line_[size - 1] == '\n') --size;
  // Keep one byte past the record so a CR ending a full-length line is seen.
  std::string_view line(line_, std::min(size, recordLength_ + 1));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  moveField(record_.data(), recordLength_, line);
  return done(status::Ok);
}

FileStatus LineSequentialFile::write(std::string_view rec) {
  if (!open_ || (mode_ != OpenMode::Output && mode_ != OpenMode::Extend))
    return done(status::NotOpenOutput);
  std::string out = padded(rec, recordLength_);
  out.push_back('\n');
  if (std::fwrite(out.data(), 1, out.size(), fp_) != out.size()) return done(status::PermanentError);
  return done(status::Ok);
}

}  // namespace rt
