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

namespace rt {

namespace {

constexpr std::string_view kMagic = "ORVELIDX 1";

struct HeadEntry {
  std::uint64_t head;  // the key's first 8 bytes, most significant first
  std::size_t slot;
};

// Stable sort by head of a key `keyLength` (at most 8) bytes long: one counting
// pass per key byte, from the last, skipping bytes every entry shares. It
// costs a few passes over the entries where a comparison sort costs n log n.
void sortByHead(std::vector<HeadEntry>& entries, std::size_t keyLength) {
  std::vector<HeadEntry> spare;
  reserveMapped(spare, entries.size());
  spare.resize(entries.size());
  for (std::size_t b = 0; b < keyLength; ++b) {
    const unsigned shift = static_cast<unsigned>(8 * (8 - keyLength + b));
    std::size_t count[257] = {};
    for (const HeadEntry& e : entries) ++count[((e.head >> shift) & 0xFF) + 1];
    if (std::find(count + 1, count + 257, entries.size()) != count + 257) continue;
    for (std::size_t i = 1; i < 257; ++i) count[i] += count[i - 1];
    for (const HeadEntry& e : entries) spare[count[(e.head >> shift) & 0xFF]++] = e;
    entries.swap(spare);
  }
}

FileStatus openFailure() {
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

// Reads `size` bytes at `at`; false when the file holds fewer.
bool readAt(int file, char* out, std::size_t size, std::size_t at) {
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

IndexedFile::IndexedFile(std::filesystem::path dataPath, std::size_t recordLength,
                         std::vector<KeySpec> keys, AccessMode access,
                         std::optional<std::filesystem::path> indexPath)
    : RecordFile(std::move(dataPath), recordLength),
      declared_(std::move(keys)),
      access_(access),
      indexPath_(indexPath ? *indexPath : defaultIndexPath(path_)) {}

IndexedFile::~IndexedFile() {
  if (open_) close();
}

std::filesystem::path IndexedFile::defaultIndexPath(const std::filesystem::path& dataPath) {
  const std::string ext = dataPath.extension().string();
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
  ensureIndex(0);
  return data_->index[0].size();
}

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
  if (c.recordLength != recordLength_ || (!declared_.empty() && declared_ != c.keys))
    return done(status::AttributeConflict);
  startAfresh();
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
    own_->keys = keys_;
    own_.reset();
  }
  Image out;
  out.contents_ = data_;
  return out;
}

FileStatus IndexedFile::createNew() {
  if (!validLayout(declared_, recordLength_)) return status::AttributeConflict;
  keys_ = declared_;
  openedData_ = resolveNoCase(path_);
  indexPath_ = resolveNoCase(indexPath_);
  fp_ = std::fopen(openedData_.c_str(), "w+b");
  if (!fp_) return openFailure();
  const bool written = writeManifest();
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
  if (!std::getline(in, line) || trimRight(line) != kMagic) return status::PermanentError;
  std::size_t length = 0;
  std::vector<KeySpec> keys;
  while (std::getline(in, line)) {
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
        if (!(one >> kp.offset >> colon >> kp.length) || colon != ':') return status::PermanentError;
        k.parts.push_back(kp);
      }
      keys.push_back(std::move(k));
    } else {
      return status::PermanentError;
    }
  }
  if (!validLayout(keys, length)) return status::PermanentError;
  if (length != recordLength_) return status::AttributeConflict;
  if (!declared_.empty() && declared_ != keys) return status::AttributeConflict;
  keys_ = std::move(keys);
  return status::Ok;
}

FileStatus IndexedFile::loadData(bool recordsInFile) {
  if (recordsInFile) {
    own_->file = fcntl(fileno(fp_), F_DUPFD_CLOEXEC, 0);
    if (own_->file < 0) return openFailure();
    std::size_t count = 0;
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
  records.resize(records.capacity());
  std::size_t have = 0;
  while (true) {
    if (have == records.size()) {  // the file grew since its size was taken
      const int c = std::fgetc(fp_);
      if (c == EOF) break;
      records.resize(have + 64 * 1024);
      records[have++] = static_cast<char>(c);
    }
    const std::size_t n = std::fread(records.data() + have, 1, records.size() - have, fp_);
    if (n == 0) break;
    have += n;
  }
  if (std::ferror(fp_) || have % slotSize != 0) return status::PermanentError;  // or a record cut short
  const std::size_t count = have / slotSize;
  for (std::size_t i = 0; i < count; ++i) {
    const char* slot = records.data() + i * slotSize;
    if (slot[recordLength_] != '\n') return status::PermanentError;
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
    for (std::size_t i = 1; i < ix.size(); ++i)
      if (std::memcmp(values + ix[i] * n, values + ix[i - 1] * n, n) == 0) return status::PermanentError;
  }
  return status::Ok;
}

std::string_view IndexedFile::keyAt(std::size_t k, std::size_t slot) const {
  const std::size_t n = keys_[k].length();
  return std::string_view(data_->values[k]).substr(slot * n, n);
}

void IndexedFile::prepareIndexes() {
  own_->values.assign(keys_.size(), {});
  own_->index.assign(keys_.size(), {});
  own_->built = std::make_unique<std::once_flag[]>(keys_.size());
}

void IndexedFile::buildAllIndexes() {
  for (std::size_t k = 0; k < keys_.size(); ++k) ensureIndex(k);
}

// The slots' values of key `k`, end to end. Records left in the file are read
// again: one whose primary key is no longer the one read at the open (the file
// changed since) gets zero bytes, which no read matches, as does a slot past
// the end of a file that got shorter.
void IndexedFile::fillValues(std::size_t k) const {
  const Contents& c = *data_;
  const KeySpec& key = keys_[k];
  const std::size_t length = key.length();
  auto& values = c.values[k];
  reserveMapped(values, c.count() * length);
  values.assign(c.count() * length, '\0');
  const auto copyKey = [&](std::size_t slot, std::string_view rec) {
    char* out = values.data() + slot * length;
    for (const KeyPart& p : key.parts) out = std::copy_n(rec.data() + p.offset, p.length, out);
  };
  if (c.file < 0) {
    for (std::size_t i = 0; i < c.count(); ++i) copyKey(i, c.record(i));
  } else {
    forEachStored(c.file, c.recordLength, [&](std::size_t slot, std::string_view rec) {
      if (slot < c.count() && (k == 0 || asOpened(slot, rec))) copyKey(slot, rec);
    });
  }
}

// Whether a record read from the file still has the primary key the open read
// for its slot (known when that key is unique: its index is built at the open).
bool IndexedFile::asOpened(std::size_t slot, std::string_view rec) const {
  if (keys_[0].duplicates) return true;
  const KeySpec& primary = keys_[0];
  std::size_t at = slot * primary.length();
  for (const KeyPart& p : primary.parts) {
    if (rec.substr(p.offset, p.length) != std::string_view(data_->values[0]).substr(at, p.length)) return false;
    at += p.length;
  }
  return true;
}

bool IndexedFile::fetch(std::size_t slot, std::size_t k) {
  const Contents& c = *data_;
  if (c.file < 0) {
    record_ = c.record(slot);
    return true;
  }
  record_.resize(recordLength_ + 1);
  const bool read = readAt(c.file, record_.data(), record_.size(), slot * record_.size()) &&
                    record_.back() == '\n';
  record_.resize(recordLength_);
  return read && keys_[k].of(record_) == keyAt(k, slot) && asOpened(slot, record_);
}

// Builds key k's values and index once for the contents, whichever handle
// over them asks first.
void IndexedFile::ensureIndex(std::size_t k) const {
  const Contents& c = *data_;
  std::call_once(c.built[k], [&] {
    const std::size_t length = keys_[k].length();
    fillValues(k);
    // Ordered by (key, slot): slots are in write order, so duplicates stay in
    // write order. The key's first 8 bytes, as a number, settle most comparisons.
    std::vector<HeadEntry> order;
    reserveMapped(order, c.count());
    for (std::size_t i = 0; i < c.count(); ++i) {
      if (c.deleted[i]) continue;
      const char* key = c.values[k].data() + i * length;
      std::uint64_t head = 0;
      for (std::size_t b = 0; b < 8; ++b)
        head = head << 8 | (b < length ? static_cast<unsigned char>(key[b]) : 0u);
      order.push_back({head, i});
    }
    if (length <= 8) {
      // The head is the whole key: a stable sort by it alone keeps the slots' order.
      sortByHead(order, length);
    } else {
      const auto before = [&](const HeadEntry& a, const HeadEntry& b) {
        if (a.head != b.head) return a.head < b.head;
        const auto rest = [&](std::size_t slot) { return keyAt(k, slot).substr(8); };
        const int cmp = rest(a.slot).compare(rest(b.slot));
        if (cmp != 0) return cmp < 0;
        return a.slot < b.slot;
      };
      if (!std::is_sorted(order.begin(), order.end(), before)) std::sort(order.begin(), order.end(), before);
    }
    auto& ix = c.index[k];
    ix.clear();
    reserveMapped(ix, order.size());
    for (const HeadEntry& e : order) ix.push_back(e.slot);
  });
}

std::size_t IndexedFile::lowerBound(std::size_t k, const Cursor& c) const {
  const auto& ix = data_->index[k];
  const auto it = std::partition_point(ix.begin(), ix.end(), [&](std::size_t s) {
    const int cmp = keyAt(k, s).compare(c.key);
    if (cmp != 0) return cmp < 0;
    return c.inclusive ? s < c.slot : s <= c.slot;
  });
  return static_cast<std::size_t>(it - ix.begin());
}

void IndexedFile::insertInIndexes(std::size_t slot) {
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    auto& ix = own_->index[k];
    const std::size_t p = lowerBound(k, Cursor{std::string(keyAt(k, slot)), slot, true});
    ix.insert(ix.begin() + static_cast<std::ptrdiff_t>(p), slot);
  }
}

void IndexedFile::removeFromIndexes(std::size_t slot) {
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    auto& ix = own_->index[k];
    const std::size_t p = lowerBound(k, Cursor{std::string(keyAt(k, slot)), slot, true});
    if (p < ix.size() && ix[p] == slot) ix.erase(ix.begin() + static_cast<std::ptrdiff_t>(p));
  }
}

bool IndexedFile::uniqueClash(const std::vector<std::string>& keyValues,
                              std::optional<std::size_t> except) const {
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    if (keys_[k].duplicates) continue;
    const auto& ix = data_->index[k];
    for (std::size_t p = lowerBound(k, Cursor{keyValues[k], 0, true});
         p < ix.size() && keyAt(k, ix[p]) == keyValues[k]; ++p)
      if (!except || ix[p] != *except) return true;
  }
  return false;
}

bool IndexedFile::hasDuplicateAfter(std::size_t k, std::size_t pos) const {
  const auto& ix = data_->index[k];
  return keys_[k].duplicates && pos + 1 < ix.size() &&
         keyAt(k, ix[pos + 1]) == keyAt(k, ix[pos]);
}

bool IndexedFile::writeSlot(std::size_t slot) {
  const long where = static_cast<long>(slot * (recordLength_ + 1));
  if (std::fseek(fp_, where, SEEK_SET) != 0) return false;
  const std::string_view d = data_->record(slot);
  return std::fwrite(d.data(), 1, d.size(), fp_) == d.size() && std::fputc('\n', fp_) != EOF;
}

FileStatus IndexedFile::readNext() {
  if (!open_ || (mode_ != OpenMode::Input && mode_ != OpenMode::InputOutput))
    return done(status::NotOpenInput);
  if (positionLost_) return done(status::NoNextRecord);
  const std::size_t k = keyOfReference_;
  ensureIndex(k);
  const std::size_t p = cursor_ ? lowerBound(k, *cursor_) : 0;
  if (p >= data_->index[k].size()) return done(status::AtEnd);
  const std::size_t slot = data_->index[k][p];
  if (!fetch(slot, k)) {
    current_.reset();
    return done(status::PermanentError);
  }
  current_ = slot;
  cursor_ = Cursor{std::string(keyAt(k, slot)), slot, false};
  return done(hasDuplicateAfter(k, p) ? status::DuplicateFollows : status::Ok);
}

FileStatus IndexedFile::readByKey(std::size_t keyIndex, std::string_view value) {
  if (!open_ || (mode_ != OpenMode::Input && mode_ != OpenMode::InputOutput))
    return done(status::NotOpenInput);
  if (keyIndex >= keys_.size()) return done(status::AttributeConflict);
  keyOfReference_ = keyIndex;
  ensureIndex(keyIndex);
  const std::string v = padded(value, keys_[keyIndex].length());
  const auto& ix = data_->index[keyIndex];
  const std::size_t p = lowerBound(keyIndex, Cursor{v, 0, true});
  if (p >= ix.size() || keyAt(keyIndex, ix[p]) != v) {
    positionLost_ = true;
    current_.reset();
    return done(status::NotFound);
  }
  const std::size_t slot = ix[p];
  positionLost_ = false;
  if (!fetch(slot, keyIndex)) {
    current_.reset();
    return done(status::PermanentError);
  }
  current_ = slot;
  cursor_ = Cursor{v, slot, false};
  return done(hasDuplicateAfter(keyIndex, p) ? status::DuplicateFollows : status::Ok);
}

FileStatus IndexedFile::start(std::size_t keyIndex, StartCondition cond, std::string_view value) {
  if (!open_ || (mode_ != OpenMode::Input && mode_ != OpenMode::InputOutput))
    return done(status::NotOpenInput);
  if (keyIndex >= keys_.size()) return done(status::AttributeConflict);
  keyOfReference_ = keyIndex;
  ensureIndex(keyIndex);
  const std::string_view v = value.substr(0, std::min(value.size(), keys_[keyIndex].length()));
  const auto& ix = data_->index[keyIndex];
  auto prefix = [&](std::size_t s) { return keyAt(keyIndex, s).substr(0, v.size()); };
  const auto it = std::partition_point(ix.begin(), ix.end(), [&](std::size_t s) {
    return cond == StartCondition::Greater ? prefix(s) <= v : prefix(s) < v;
  });
  if (it == ix.end() || (cond == StartCondition::Equal && prefix(*it) != v)) {
    positionLost_ = true;
    return done(status::NotFound);
  }
  positionLost_ = false;
  cursor_ = Cursor{std::string(keyAt(keyIndex, *it)), *it, true};
  return done(status::Ok);
}

FileStatus IndexedFile::write(std::string_view rec) {
  if (!open_ || mode_ == OpenMode::Input) return done(status::NotOpenOutput);
  const std::string record = padded(rec, recordLength_);
  std::vector<std::string> values;
  for (const KeySpec& k : keys_) values.push_back(k.of(record));
  const std::string& primary = values[0];
  if (access_ == AccessMode::Sequential && lastPrimary_ && primary <= *lastPrimary_) {
    const bool dup = primary == *lastPrimary_;
    if (!(dup && keys_[0].duplicates)) return done(dup ? status::DuplicateKey : status::SequenceError);
  }
  if (uniqueClash(values, std::nullopt)) return done(status::DuplicateKey);
  const std::size_t slot = data_->count();
  own_->records += record;
  own_->deleted.push_back(false);
  for (std::size_t k = 0; k < keys_.size(); ++k) own_->values[k] += values[k];
  if (!writeSlot(slot)) {
    own_->records.resize(slot * recordLength_);
    own_->deleted.pop_back();
    for (std::size_t k = 0; k < keys_.size(); ++k) own_->values[k].resize(slot * keys_[k].length());
    return done(status::PermanentError);
  }
  insertInIndexes(slot);
  lastPrimary_ = std::string(keyAt(0, slot));
  bool dupCreated = false;
  for (std::size_t k = 0; k < keys_.size() && !dupCreated; ++k) {
    if (!keys_[k].duplicates) continue;
    const std::size_t p = lowerBound(k, Cursor{std::string(keyAt(k, slot)), 0, true});
    dupCreated = data_->index[k][p] != slot;  // an older record with this value stands before it
  }
  return done(dupCreated ? status::DuplicateFollows : status::Ok);
}

FileStatus IndexedFile::rewrite(std::string_view rec) {
  if (!open_ || (mode_ != OpenMode::InputOutput && mode_ != OpenMode::Extend))
    return done(status::NotOpenIO);
  if (!current_ || data_->deleted[*current_]) return done(status::NoCurrentRecord);
  const std::size_t slot = *current_;
  std::string record = padded(rec, recordLength_);
  std::vector<std::string> values;
  for (const KeySpec& k : keys_) values.push_back(k.of(record));
  if (values[0] != keyAt(0, slot)) return done(status::SequenceError);
  if (uniqueClash(values, slot)) return done(status::DuplicateKey);
  // Swaps the record and its key values in and out of the slot.
  auto exchange = [&] {
    auto swapBytes = [](std::string& column, std::size_t at, std::string& other) {
      std::swap_ranges(other.begin(), other.end(), column.begin() + static_cast<std::ptrdiff_t>(at));
    };
    swapBytes(own_->records, slot * recordLength_, record);
    for (std::size_t k = 0; k < keys_.size(); ++k) swapBytes(own_->values[k], slot * keys_[k].length(), values[k]);
  };
  removeFromIndexes(slot);
  exchange();
  insertInIndexes(slot);
  if (!writeSlot(slot)) {
    removeFromIndexes(slot);
    exchange();
    insertInIndexes(slot);
    return done(status::PermanentError);
  }
  return done(status::Ok);
}

FileStatus IndexedFile::deleteCurrent() {
  if (!open_ || (mode_ != OpenMode::InputOutput && mode_ != OpenMode::Extend))
    return done(status::NotOpenIO);
  if (!current_ || data_->deleted[*current_]) return done(status::NoCurrentRecord);
  removeFromIndexes(*current_);
  own_->deleted[*current_] = true;
  current_.reset();
  dirty_ = true;
  return done(status::Ok);
}

FileStatus IndexedFile::compact() {
  // Deleted records leave the data file only here, so slot numbers stay valid while open.
  const std::filesystem::path tmp = openedData_.string() + ".tmp";
  std::FILE* out = std::fopen(tmp.c_str(), "wb");
  if (!out) return status::PermanentError;
  bool ok = true;
  for (std::size_t i = 0; i < data_->count(); ++i) {
    if (data_->deleted[i]) continue;
    const std::string_view r = data_->record(i);
    ok = ok && std::fwrite(r.data(), 1, r.size(), out) == r.size() && std::fputc('\n', out) != EOF;
  }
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
  if (ok && dirty_) ok = compact() == status::Ok;
  open_ = false;
  own_.reset();
  data_.reset();
  cursor_.reset();
  current_.reset();
  return done(ok ? status::Ok : status::PermanentError);
}

}  // namespace rt
