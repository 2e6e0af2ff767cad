#pragma once
// The record-file layer of the print modules: every file organization
// implements this interface; every verb answers with a two-character status,
// which is also kept as the file's last status.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/runtime/FileStatus.h"

namespace rt {

enum class OpenMode { Input, Output, Extend, InputOutput };

class RecordFile {
 public:
  RecordFile(std::filesystem::path path, std::size_t recordLength)
      : path_(std::move(path)), recordLength_(recordLength), record_(recordLength, ' ') {}
  virtual ~RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Input needs an existing file ("35" when missing); Output creates the file
  // anew; Extend appends (creating a missing file); InputOutput reads and
  // updates an existing file.
  virtual FileStatus open(OpenMode mode) = 0;
  virtual FileStatus close() = 0;
  // Reads the next record into record(). The record area changes only on a
  // successful read, so after "10" it still holds the last record read.
  virtual FileStatus readNext() = 0;
  // Writes `rec` moved into a record of recordLength() characters.
  virtual FileStatus write(std::string_view rec) = 0;

  // As readNext(), copying the record into `into` only on success.
  FileStatus readNext(std::string& into) {
    const FileStatus s = readNext();
    if (s.successful()) into = record_;
    return s;
  }

  const std::string& record() const { return record_; }
  FileStatus lastStatus() const { return status_; }
  std::size_t recordLength() const { return recordLength_; }
  const std::filesystem::path& path() const { return path_; }
  bool isOpen() const { return open_; }
  OpenMode mode() const { return mode_; }

 protected:
  // Every verb returns through here, so the last status is always the one returned.
  FileStatus done(FileStatus s) {
    status_ = s;
    return s;
  }

  std::filesystem::path path_;
  std::size_t recordLength_;
  std::string record_;
  FileStatus status_;
  bool open_ = false;
  OpenMode mode_ = OpenMode::Input;
};

}  // namespace rt
