#pragma once
// Line-sequential record files: one record a line. On reading, the line end
// (LF or CR LF) is dropped, a short line is padded with blanks to the record
// length and a long one is cut. Records are written whole, ended by LF.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/runtime/RecordFile.h"

namespace rt {

class LineSequentialFile : public RecordFile {
 public:
  LineSequentialFile(std::filesystem::path path, std::size_t recordLength);
  ~LineSequentialFile() override;

  FileStatus open(OpenMode mode) override;
  FileStatus close() override;
  // "00" a record, "10" the end of the file (again on every later read),
  // "47" not open for input, "30" a read failure.
  FileStatus readNext() override;
  using RecordFile::readNext;
  // "00", "48" when not open for output or extend, "30" a write failure.
  FileStatus write(std::string_view rec) override;

 private:
  std::FILE* fp_ = nullptr;
  std::string line_;  // the kept bytes of the line being read
};

}  // namespace rt
