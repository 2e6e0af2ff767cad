#pragma once
// The document file read the way the driver reads it: the current record
// changes only on a read whose status begins with '0'.

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/records/Record.h"
#include "engine/runtime/LineSequentialFile.h"

namespace engine {

class DocumentReader {
 public:
  explicit DocumentReader(const std::filesystem::path& path) : file_(path, records::kLength), cur_(records::kLength, ' ') {}
  ~DocumentReader() {
    if (file_.isOpen()) file_.close();
  }

  rt::FileStatus open() { return status_ = file_.open(rt::OpenMode::Input); }
  void close() {
    if (file_.isOpen()) file_.close();
  }
  rt::FileStatus next() {
    status_ = file_.readNext();
    if (status_.successful()) cur_ = file_.record();
    return status_;
  }
  // Last status is "00" or "10".
  bool okOrEnd() const { return status_ == rt::status::Ok || status_ == rt::status::AtEnd; }
  rt::FileStatus status() const { return status_; }

  const std::string& cur() const { return cur_; }
  char type() const { return cur_[records::frame::Type.offset]; }
  std::string_view model() const {
    return std::string_view(cur_).substr(records::frame::ModelNumber.offset, records::frame::ModelNumber.width);
  }

 private:
  rt::LineSequentialFile file_;
  rt::FileStatus status_;
  std::string cur_;
};

}  // namespace engine
