/*
 * Reads and writes a line-sequential file through one stdio stream. open picks the fopen mode from
 * the OpenMode and refuses InputOutput. readNext takes bytes up to LF, keeps at most recordLength_
 * + 1 of them, drops a final CR and moves the rest into record_. write pads the record and adds
 * LF.
 */
#include "engine/runtime/LineSequentialFile.h"

#include <cerrno>
#include <cstdio>  // getc_unlocked
#include <string_view>

#include "common/FileNames.h"
#include "engine/runtime/Field.h"
#include "engine/runtime/Files.h"

namespace rt {

namespace {
// Used only after a failed fopen, mapping its errno: EACCES or EPERM give PermissionDenied, any
// other cause PermanentError.
FileStatus openFailure() {
  return errno == EACCES || errno == EPERM ? status::PermissionDenied : status::PermanentError;
}
}  // namespace

LineSequentialFile::LineSequentialFile(std::filesystem::path path, std::size_t recordLength)
    : RecordFile(std::move(path), recordLength) {}

LineSequentialFile::~LineSequentialFile() {
  if (fp_) std::fclose(fp_);
}

FileStatus LineSequentialFile::open(OpenMode mode) {
  if (open_) return done(status::AlreadyOpen);
  const std::filesystem::path p = resolveNoCase(path_);
  const char* how = nullptr;
  switch (mode) {
    case OpenMode::Input:
      // A missing path, a directory or any other non-regular file answers FileNotFound without
      // trying fopen.
      if (common::fileTypeOf(p) != std::filesystem::file_type::regular) return done(status::FileNotFound);
      how = "rb";
      break;
    case OpenMode::Output: how = "wb"; break;
    case OpenMode::Extend: how = "ab"; break;
    case OpenMode::InputOutput: return done(status::PermissionDenied);  // no update in place
  }
  fp_ = std::fopen(p.c_str(), how);
  // Every non-input open calls common::filesChanged, whether or not fopen succeeded.
  if (mode != OpenMode::Input) common::filesChanged();
  if (!fp_) return done(openFailure());
  open_ = true;
  mode_ = mode;
  return done(status::Ok);
}

FileStatus LineSequentialFile::close() {
  if (!open_) return done(status::NotOpen);
  // The stream and open_ are cleared even when fclose fails, so the file can be opened again.
  const int rc = std::fclose(fp_);
  fp_ = nullptr;
  open_ = false;
  return done(rc == 0 ? status::Ok : status::PermanentError);
}

FileStatus LineSequentialFile::readNext() {
  if (!open_ || mode_ != OpenMode::Input) return done(status::NotOpenInput);
  // Keep one byte past the record so a CR ending a full-length line is seen; the
  // rest of a longer line is skipped, so a line of any length costs no memory.
  const std::size_t keep = recordLength_ + 1;
  if (line_.size() < keep) line_.resize(keep);
  std::size_t size = 0;
  int c;
  bool any = false;
  // The stream is this object's alone: no lock per byte.
  while ((c = getc_unlocked(fp_)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (size < keep) line_[size++] = static_cast<char>(c);
  }
  if (std::ferror(fp_)) return done(status::PermanentError);
  // The read is at end only when EOF comes before any byte. A last line without LF still yields a
  // record, and an empty line yields an all-blank one.
  if (!any) return done(status::AtEnd);
  // With record length 5, keep is 6: the line "ABCDE\r" keeps all six bytes and loses the CR,
  // while "ABCDEFG\r" keeps "ABCDEF", which moveField cuts to "ABCDE".
  if (size > 0 && line_[size - 1] == '\r') --size;
  moveField(record_.data(), recordLength_, std::string_view(line_.data(), size));
  return done(status::Ok);
}

FileStatus LineSequentialFile::write(std::string_view rec) {
  if (!open_ || (mode_ != OpenMode::Output && mode_ != OpenMode::Extend)) return done(status::NotOpenOutput);
  std::string out = padded(rec, recordLength_);
  out.push_back('\n');
  if (std::fwrite(out.data(), 1, out.size(), fp_) != out.size()) return done(status::PermanentError);
  return done(status::Ok);
}

}  // namespace rt
