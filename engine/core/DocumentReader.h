#pragma once
// A line-sequential work file of the document (the document itself, its metric
// data, its sub-unit list) read the way every module of the engine reads it:
// one current record, changed only by a read that succeeds, so after "10" or a
// failed read it still holds the last record read.

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/records/Record.h"
#include "engine/runtime/LineSequentialFile.h"

namespace engine {

struct LoadedFile;

// The document of one job, read once: while a scope lives on this thread, the
// readers of that file read the records taken from it at its first opening in
// the scope, with the statuses the file gave. Nothing outlives the scope.
class LoadedDocumentScope {
 public:
  explicit LoadedDocumentScope(const std::filesystem::path& document);
  ~LoadedDocumentScope();
  LoadedDocumentScope(const LoadedDocumentScope&) = delete;
  LoadedDocumentScope& operator=(const LoadedDocumentScope&) = delete;

 private:
  LoadedFile* file_;
  LoadedFile* outer_;
};

class DocumentReader {
 public:
  // `areaLength`: the current record's size, blanks past the record's own bytes.
  explicit DocumentReader(std::filesystem::path path, std::size_t recordLength = records::kLength,
                          std::size_t areaLength = 0)
      : file_(std::move(path), recordLength),
        record_(std::max(recordLength, areaLength), ' '),
        recordLength_(recordLength) {}
  ~DocumentReader() {
    if (file_.isOpen()) file_.close();
  }
  DocumentReader(const DocumentReader&) = delete;
  DocumentReader& operator=(const DocumentReader&) = delete;

  rt::FileStatus open();
  rt::FileStatus close();
  // "00" and the next record, "10" at the end (again on every later read), or
  // the file's failure status.
  rt::FileStatus readNext();
  // Opens the file again and reads on to the record at `position`: a search
  // from the start of the file goes back to where it stood, never to another
  // record that shares the key ("00"; "10" when the file has become shorter).
  rt::FileStatus reopenAt(std::size_t position);
  bool isOpen() const { return file_.isOpen() || loaded_ != nullptr; }
  // Records read since the file was opened.
  std::size_t position() const { return position_; }

  rt::FileStatus status() const { return status_; }
  bool ok() const { return status_ == rt::status::Ok; }
  bool atEnd() const { return status_ == rt::status::AtEnd; }
  bool okOrEnd() const { return ok() || atEnd(); }

  const std::string& record() const { return record_; }
  char type() const { return record_[records::frame::Type.offset]; }
  std::string_view key() const { return view(records::frame::Key); }
  std::string_view model() const { return view(records::frame::ModelNumber); }
  std::string_view partKey() const { return view(records::frame::PartKey); }

 private:
  std::string_view view(const records::Field& f) const {
    return std::string_view(record_).substr(f.offset, f.width);
  }

  rt::LineSequentialFile file_;
  std::string record_;
  std::size_t recordLength_;
  rt::FileStatus status_;
  std::size_t position_ = 0;
  const LoadedFile* loaded_ = nullptr;  // open on the scope's records
};

}  // namespace engine
