/*
 * A LoadedDocumentScope publishes a thread-local LoadedFile. Readers whose path resolves to it get
 * its in-memory records, loaded on the first open inside the scope. All other readers use the file
 * itself. Scopes nest: the destructor restores the outer one.
 */
#include "engine/core/DocumentReader.h"

#include "engine/runtime/Files.h"

namespace engine {

struct LoadedFile {
  explicit LoadedFile(std::filesystem::path p) : path(std::move(p)) {}
  std::filesystem::path path;
  bool loaded = false;
  std::size_t recordLength = 0;
  rt::FileStatus opened;
  std::vector<std::string> records;
  rt::FileStatus end;  // the read after the last record: "10" or a failure
};

namespace {

// The innermost live scope on this thread, or null when there is none.
thread_local LoadedFile* current = nullptr;

// The scope's copy of `path`, loaded at its first opening; null for any other file.
const LoadedFile* loadedCopy(const std::filesystem::path& path, std::size_t recordLength) {
  LoadedFile* f = current;
  // Paths are compared after rt::resolveNoCase on both sides.
  if (!f || rt::resolveNoCase(path) != f->path) return nullptr;
  // The file is loaded only once. The open status and the status after the last record are kept,
  // so every later reader sees what the file gave.
  if (!f->loaded) {
    f->loaded = true;
    f->recordLength = recordLength;
    rt::LineSequentialFile file(f->path, recordLength);
    f->opened = file.open(rt::OpenMode::Input);
    if (f->opened == rt::status::Ok) {
      while ((f->end = file.readNext()) == rt::status::Ok) f->records.push_back(file.record());
      file.close();
    }
  }
  // A reader asking for a different record length gets null and reads the file directly.
  return f->recordLength == recordLength ? f : nullptr;
}

}  // namespace

LoadedDocumentScope::LoadedDocumentScope(const std::filesystem::path& document)
    : file_(new LoadedFile(rt::resolveNoCase(document))), outer_(current) {
  current = file_;
}

LoadedDocumentScope::~LoadedDocumentScope() {
  current = outer_;
  delete file_;
}

rt::FileStatus DocumentReader::open() {
  position_ = 0;
  if (isOpen()) return status_ = rt::status::AlreadyOpen;
  if (const LoadedFile* f = loadedCopy(file_.path(), recordLength_)) {
    // Readers use the loaded records only when the load opened "00"; otherwise the stored open
    // status is returned.
    if (f->opened == rt::status::Ok) loaded_ = f;
    return status_ = f->opened;
  }
  return status_ = file_.open(rt::OpenMode::Input);
}

rt::FileStatus DocumentReader::close() {
  // Closing a reader on loaded records only drops the pointer; the scope keeps the records.
  if (!loaded_) return status_ = file_.close();
  loaded_ = nullptr;
  return status_ = rt::status::Ok;
}

rt::FileStatus DocumentReader::readNext() {
  if (loaded_) {
    // Past the last record, every read returns the stored end status and leaves the current record
    // as it was.
    if (position_ >= loaded_->records.size()) return status_ = loaded_->end;
    record_.replace(0, recordLength_, loaded_->records[position_]);
    ++position_;
    return status_ = rt::status::Ok;
  }
  status_ = file_.readNext();
  if (status_ == rt::status::Ok) {
    record_.replace(0, recordLength_, file_.record());
    ++position_;
  }
  return status_;
}

rt::FileStatus DocumentReader::reopenAt(std::size_t position) {
  if (isOpen()) close();
  if (open() != rt::status::Ok) return status_;
  // Reads on from the start until position is reached, stopping at the first status that is not
  // "00".
  while (position_ < position)
    if (readNext() != rt::status::Ok) return status_;
  return status_;
}

}  // namespace engine
