// An indexed file's storage: the open, which reads the manifest and the
// records, and the close, which writes back what changed.
#include "engine/runtime/IndexedFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

#include "common/FileNames.h"
#include "engine/runtime/Field.h"
#include "engine/runtime/Files.h"
#include "engine/runtime/Prefault.h"
#include "engine/runtime/StoredSlots.h"

namespace rt {

namespace {

using stored::forEachStored;

// The manifest's first line; loadManifest compares it after trimming trailing blanks.
constexpr std::string_view kMagic = "ORVELIDX 1";

FileStatus openFailure() {
  // Maps the errno of a failed open to "37" for a permission error, else "30".
  return errno == EACCES || errno == EPERM ? status::PermissionDenied : status::PermanentError;
}

bool validLayout(const std::vector<KeySpec>& keys, std::size_t recordLength) {
  if (keys.empty() || recordLength == 0) return false;
  for (const KeySpec& k : keys) {
    if (k.parts.empty()) return false;
    for (const KeyPart& p : k.parts)
      if (p.length == 0 || p.offset > recordLength || p.length > recordLength - p.offset) return false;
  }
  return true;
}

}  // namespace

std::size_t KeySpec::length() const {
  std::size_t n = 0;
  for (const KeyPart& p : parts) n += p.length;
  return n;
}

std::string KeySpec::of(std::string_view record) const {
  std::string out;
  out.reserve(length());
  for (const KeyPart& p : parts) out += fieldOf(record, p.offset, p.length);
  return out;
}

IndexedFile::IndexedFile(std::filesystem::path dataPath, std::size_t recordLength, std::vector<KeySpec> keys,
                         AccessMode access, std::optional<std::filesystem::path> indexPath)
    : RecordFile(std::move(dataPath), recordLength),
      declared_(std::move(keys)),
      access_(access),
      indexPath_(indexPath ? *indexPath : defaultIndexPath(path_)) {}

IndexedFile::~IndexedFile() {
  // A handle destroyed while open is closed, and the close status is discarded.
  if (open_) close();
}

std::filesystem::path IndexedFile::defaultIndexPath(const std::filesystem::path& dataPath) {
  const std::string ext = dataPath.extension().string();
  // Lower case only when the extension has a lowercase letter and no uppercase one: ".dat" gives
  // ".idx", while ".Dat" or no extension gives ".IDX".
  const bool lower = std::any_of(ext.begin(), ext.end(), [](unsigned char c) { return std::islower(c); }) &&
                     std::none_of(ext.begin(), ext.end(), [](unsigned char c) { return std::isupper(c); });
  std::filesystem::path p = dataPath;
  p.replace_extension(lower ? ".idx" : ".IDX");
  return p;
}

IndexedFile::Contents::~Contents() {
  if (file >= 0) ::close(file);
}

std::size_t IndexedFile::recordCount() const {
  if (!data_ || data_->index.empty()) return 0;
  // The primary index is built here if it was not built yet.
  ensureIndex(0);
  return data_->index[0].size();
}

// keys_ is not reset here; createNew, loadManifest or open(Image) sets it.
void IndexedFile::startAfresh() {
  own_.reset();
  data_.reset();
  cursor_.reset();
  current_.reset();
  lastPrimary_.reset();
  positionLost_ = false;
  keyOfReference_ = 0;
  dirty_ = false;
}

FileStatus IndexedFile::open(OpenMode mode) { return openAs(mode, false); }

FileStatus IndexedFile::openForLookups() { return openAs(OpenMode::Input, true); }

FileStatus IndexedFile::openAs(OpenMode mode, bool recordsInFile) {
  if (open_) return done(status::AlreadyOpen);
  startAfresh();
  // Each open starts with fresh contents; data_ and own_ point to the same object until image()
  // gives up own_.
  own_ = std::make_shared<Contents>();
  own_->recordLength = recordLength_;
  data_ = own_;
  FileStatus s;
  switch (mode) {
    case OpenMode::Output: s = createNew(); break;
    case OpenMode::Extend: s = openExisting(true, true, false); break;
    case OpenMode::Input: s = openExisting(false, false, recordsInFile); break;
    case OpenMode::InputOutput: s = openExisting(false, true, false); break;
  }
  // On failure the data file is closed and the contents are dropped, so the handle stays closed.
  if (s != status::Ok) {
    if (fp_) std::fclose(fp_);
    fp_ = nullptr;
    own_.reset();
    data_.reset();
    return done(s);
  }
  open_ = true;
  mode_ = mode;
  return done(status::Ok);
}

FileStatus IndexedFile::open(const Image& image) {
  if (open_) return done(status::AlreadyOpen);
  if (!image.contents_) return done(status::FileNotFound);
  const Contents& c = *image.contents_;
  // The record length must match; the key layouts are compared only when the constructor declared
  // some keys.
  if (c.recordLength != recordLength_ || (!declared_.empty() && declared_ != c.keys))
    return done(status::AttributeConflict);
  startAfresh();
  // Shares the contents without reading any file; fp_ stays null, so close has nothing to fclose.
  data_ = image.contents_;
  keys_ = c.keys;
  open_ = true;
  mode_ = OpenMode::Input;
  return done(status::Ok);
}

IndexedFile::Image IndexedFile::image() {
  if (!open_ || mode_ != OpenMode::Input) return {};
  // From now on this handle only reads what it shares.
  if (own_) {
    // The keys are stored in the shared contents so that handles opening over the image can check
    // and take them.
    own_->keys = keys_;
    own_.reset();
  }
  Image out;
  out.contents_ = data_;
  return out;
}

FileStatus IndexedFile::createNew() {
  // With no declared keys validLayout fails, so an open for output answers "39".
  if (!validLayout(declared_, recordLength_)) return status::AttributeConflict;
  keys_ = declared_;
  openedData_ = resolveNoCase(path_);
  indexPath_ = resolveNoCase(indexPath_);
  // "w+b" truncates an existing data file.
  fp_ = std::fopen(openedData_.c_str(), "w+b");
  if (!fp_) return openFailure();
  const bool written = writeManifest();
  // Reported even when the manifest write failed, because the data file has already been created.
  common::filesChanged();
  if (!written) return status::PermanentError;
  prepareIndexes();
  buildAllIndexes();
  return status::Ok;
}

FileStatus IndexedFile::openExisting(bool create, bool update, bool recordsInFile) {
  openedData_ = resolveNoCase(path_);
  indexPath_ = resolveNoCase(indexPath_);
  const bool haveData = common::fileTypeOf(openedData_) == std::filesystem::file_type::regular;
  const bool haveIndex = common::fileTypeOf(indexPath_) == std::filesystem::file_type::regular;
  if (!haveData || !haveIndex) {
    // Only a missing data file is created; a data file without its manifest answers "35" even for
    // Extend.
    if (create && !haveData) return createNew();
    return status::FileNotFound;
  }
  if (FileStatus s = loadManifest(); s != status::Ok) return s;
  // Input only reads: the installed register may lie in a read-only folder.
  fp_ = std::fopen(openedData_.c_str(), update ? "r+b" : "rb");
  if (!fp_) return openFailure();
  if (FileStatus s = loadData(recordsInFile); s != status::Ok) return s;
  // Writes keep every index in step, so an update builds them all now.
  if (update) buildAllIndexes();
  return status::Ok;
}

bool IndexedFile::writeManifest() const {
  std::ofstream out(indexPath_, std::ios::binary | std::ios::trunc);
  out << kMagic << '\n' << "record " << recordLength_ << '\n';
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    out << "key " << k << ' ' << (keys_[k].duplicates ? "dup" : "unique") << ' ';
    for (std::size_t i = 0; i < keys_[k].parts.size(); ++i)
      out << (i ? "," : "") << keys_[k].parts[i].offset << ':' << keys_[k].parts[i].length;
    out << '\n';
  }
  out.close();
  return !out.fail();
}

FileStatus IndexedFile::loadManifest() {
  std::ifstream in(indexPath_, std::ios::binary);
  if (!in) return openFailure();
  std::string line;
  // The magic line must come first; anything else marks the manifest as damaged.
  if (!std::getline(in, line) || trimRight(line) != kMagic) return status::PermanentError;
  std::size_t length = 0;
  std::vector<KeySpec> keys;
  while (std::getline(in, line)) {
    // A trailing CR is stripped so manifests with CRLF line ends still load; blank lines are
    // skipped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::istringstream ls(line);
    std::string word;
    ls >> word;
    if (word == "record") {
      if (!(ls >> length)) return status::PermanentError;
    } else if (word == "key") {
      std::size_t n;
      std::string dup, parts;
      // Keys must be numbered 0, 1, 2… in order: a gap or a reordering fails n != keys.size().
      if (!(ls >> n >> dup >> parts) || n != keys.size() || (dup != "dup" && dup != "unique"))
        return status::PermanentError;
      KeySpec k;
      k.duplicates = dup == "dup";
      std::istringstream ps(parts);
      std::string part;
      while (std::getline(ps, part, ',')) {
        KeyPart kp{};
        char colon = 0;
        std::istringstream one(part);
        // Each part is "offset:length", so "0:8,10:2" gives the parts (0,8) and (10,2).
        if (!(one >> kp.offset >> colon >> kp.length) || colon != ':') return status::PermanentError;
        k.parts.push_back(kp);
      }
      keys.push_back(std::move(k));
    } else {
      return status::PermanentError;
    }
  }
  // Damage is checked before layout conflicts: a malformed layout answers "30", not "39".
  if (!validLayout(keys, length)) return status::PermanentError;
  if (length != recordLength_) return status::AttributeConflict;
  if (!declared_.empty() && declared_ != keys) return status::AttributeConflict;
  keys_ = std::move(keys);
  return status::Ok;
}

FileStatus IndexedFile::loadData(bool recordsInFile) {
  if (recordsInFile) {
    // A duplicate descriptor with close-on-exec, owned by the contents (its destructor closes it)
    // and independent of fp_, which close() closes.
    own_->file = fcntl(fileno(fp_), F_DUPFD_CLOEXEC, 0);
    if (own_->file < 0) return openFailure();
    std::size_t count = 0;
    // Only the slots are counted here; the records stay in the file.
    if (!forEachStored(own_->file, recordLength_, [&](std::size_t, std::string_view) { ++count; }))
      return status::PermanentError;
    own_->deleted.assign(count, false);
    return checkUniqueKeys();
  }
  const std::size_t slotSize = recordLength_ + 1;
  // The file is read straight into the block that keeps the records, then the
  // line ends are squeezed out in place: no second copy of the file.
  std::string& records = own_->records;
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(openedData_, ec);
  reserveMapped(records, ec ? 0 : static_cast<std::size_t>(bytes));
  // Sized to whatever capacity was reserved, so fread fills the final block directly.
  records.resize(records.capacity());
  std::size_t have = 0;
  while (true) {
    if (have == records.size()) {  // the file grew since its size was taken
      // When the buffer is full, one byte is read to test for the end; if there is more, the
      // buffer grows by 64 KiB.
      const int c = std::fgetc(fp_);
      if (c == EOF) break;
      records.resize(have + 64 * 1024);
      records[have++] = static_cast<char>(c);
    }
    const std::size_t n = std::fread(records.data() + have, 1, records.size() - have, fp_);
    if (n == 0) break;
    have += n;
  }
  // Each slot is recordLength + 1 bytes: with recordLength 10, 33 bytes give 3 records, while 32
  // answers "30".
  if (std::ferror(fp_) || have % slotSize != 0) return status::PermanentError;  // or a record cut short
  const std::size_t count = have / slotSize;
  for (std::size_t i = 0; i < count; ++i) {
    const char* slot = records.data() + i * slotSize;
    if (slot[recordLength_] != '\n') return status::PermanentError;
    // Slot i moves from i*(L+1) to i*L; the target never lies after the source, so only bytes
    // already moved are overwritten. With L = 10, slot 2 moves from 22 to 20.
    std::memmove(records.data() + i * recordLength_, slot, recordLength_);
  }
  records.resize(count * recordLength_);
  own_->deleted.assign(count, false);
  return checkUniqueKeys();
}

FileStatus IndexedFile::checkUniqueKeys() {
  prepareIndexes();
  // A unique key stored twice means the file was damaged outside this layer.
  // Other indexes wait for their first use: a reader often needs one or two.
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    if (keys_[k].duplicates) continue;
    ensureIndex(k);
    const auto& ix = data_->index[k];
    const char* values = data_->values[k].data();
    const std::size_t n = keys_[k].length();
    // The index is in key order, so equal values sit next to each other and comparing neighbours
    // finds any duplicate.
    for (std::size_t i = 1; i < ix.size(); ++i)
      if (std::memcmp(values + ix[i] * n, values + ix[i - 1] * n, n) == 0) return status::PermanentError;
  }
  return status::Ok;
}

FileStatus IndexedFile::compact() {
  // Deleted records leave the data file only here, so slot numbers stay valid while open.
  const std::filesystem::path tmp = openedData_.string() + ".tmp";
  // The new copy is written next to the data file so the rename replaces it in one step.
  std::FILE* out = std::fopen(tmp.c_str(), "wb");
  if (!out) return status::PermanentError;
  bool ok = true;
  for (std::size_t i = 0; i < data_->count(); ++i) {
    if (data_->deleted[i]) continue;
    const std::string_view r = data_->record(i);
    // ok is sticky: after the first failed write the short-circuit skips the remaining writes.
    ok = ok && std::fwrite(r.data(), 1, r.size(), out) == r.size() && std::fputc('\n', out) != EOF;
  }
  // fclose runs even after a failed write, so the stream is always released.
  ok = (std::fclose(out) == 0) && ok;
  std::error_code ec;
  if (ok) std::filesystem::rename(tmp, openedData_, ec);
  common::filesChanged();
  if (!ok || ec) {
    std::filesystem::remove(tmp, ec);
    return status::PermanentError;
  }
  return status::Ok;
}

FileStatus IndexedFile::close() {
  if (!open_) return done(status::NotOpen);
  // A handle opened over an image holds no file.
  bool ok = !fp_ || std::fclose(fp_) == 0;
  fp_ = nullptr;
  // The file is rewritten only when something changed and the fclose succeeded.
  if (ok && dirty_) ok = compact() == status::Ok;
  // open_ is cleared even on failure, so a second close answers "42".
  open_ = false;
  own_.reset();
  data_.reset();
  cursor_.reset();
  current_.reset();
  return done(ok ? status::Ok : status::PermanentError);
}

}  // namespace rt
