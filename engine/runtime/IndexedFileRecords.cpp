// The record verbs of an indexed file: reads in the order of a key, by key
// and from a start position; writes, rewrites and deletes.
#include "engine/runtime/IndexedFile.h"

#include <cstdio>

#include "engine/runtime/Field.h"
#include "engine/runtime/StoredSlots.h"

namespace rt {

// Loads the slot into record_: from memory when the contents are held there (file < 0), else by
// reading the slot and its line end at slot × (recordLength_ + 1). It fails on a short read, a
// missing LF, a key k that differs from the indexed value, or a changed primary key. Callers then
// answer PermanentError.
bool IndexedFile::fetch(std::size_t slot, std::size_t k) {
  const Contents& c = *data_;
  if (c.file < 0) {
    record_ = c.record(slot);
    return true;
  }
  record_.resize(recordLength_ + 1);
  const bool read =
      stored::readAt(c.file, record_.data(), record_.size(), slot * record_.size()) && record_.back() == '\n';
  record_.resize(recordLength_);
  return read && keys_[k].of(record_) == keyAt(k, slot) && asOpened(slot, record_);
}

// Writes the slot's record as it already stands in memory, then LF, at the slot's byte offset, so
// callers must change memory first. False on a failed seek or a short write.
bool IndexedFile::writeSlot(std::size_t slot) {
  const long where = static_cast<long>(slot * (recordLength_ + 1));
  if (std::fseek(fp_, where, SEEK_SET) != 0) return false;
  const std::string_view d = data_->record(slot);
  return std::fwrite(d.data(), 1, d.size(), fp_) == d.size() && std::fputc('\n', fp_) != EOF;
}

FileStatus IndexedFile::readNext() {
  if (!open_ || (mode_ != OpenMode::Input && mode_ != OpenMode::InputOutput))
    return done(status::NotOpenInput);
  // Set by a failed readByKey or start: no sequential read is possible until one of them succeeds.
  if (positionLost_) return done(status::NoNextRecord);
  const std::size_t k = keyOfReference_;
  ensureIndex(k);
  // The cursor holds a key value and a slot, not an index position, so it stays right after
  // inserts and deletes shift the index. With no cursor, reading starts at the first entry.
  const std::size_t p = cursor_ ? lowerBound(k, *cursor_) : 0;
  if (p >= data_->index[k].size()) return done(status::AtEnd);
  const std::size_t slot = data_->index[k][p];
  if (!fetch(slot, k)) {
    current_.reset();
    return done(status::PermanentError);
  }
  current_ = slot;
  // An exclusive cursor: with index B@1, B@3, after reading B@1 the lower bound skips slot 1 and
  // lands on B@3.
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
  // Slot 0 with inclusive matching lands on the first of any duplicates of v, the earliest
  // written.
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
  // The next readNext continues after this record, so duplicates come back in write order.
  cursor_ = Cursor{v, slot, false};
  return done(hasDuplicateAfter(keyIndex, p) ? status::DuplicateFollows : status::Ok);
}

FileStatus IndexedFile::start(std::size_t keyIndex, StartCondition cond, std::string_view value) {
  if (!open_ || (mode_ != OpenMode::Input && mode_ != OpenMode::InputOutput))
    return done(status::NotOpenInput);
  if (keyIndex >= keys_.size()) return done(status::AttributeConflict);
  keyOfReference_ = keyIndex;
  ensureIndex(keyIndex);
  // The value is cut to the key length but not padded, and keys are compared on their first
  // v.size() bytes. With key ABC and value AB, Greater skips every key beginning AB, while the
  // other conditions stop at the first such key.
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
  // Inclusive, so the next readNext returns this very record; current_ is left as it was.
  cursor_ = Cursor{std::string(keyAt(keyIndex, *it)), *it, true};
  return done(status::Ok);
}

FileStatus IndexedFile::write(std::string_view rec) {
  if (!open_ || mode_ == OpenMode::Input) return done(status::NotOpenOutput);
  const std::string record = padded(rec, recordLength_);
  std::vector<std::string> values;
  for (const KeySpec& k : keys_) values.push_back(k.of(record));
  const std::string& primary = values[0];
  // In sequential access primary keys must rise. An equal one passes only when the primary key
  // allows duplicates, otherwise it is DuplicateKey; a lower one is SequenceError.
  if (access_ == AccessMode::Sequential && lastPrimary_ && primary <= *lastPrimary_) {
    const bool dup = primary == *lastPrimary_;
    if (!(dup && keys_[0].duplicates)) return done(dup ? status::DuplicateKey : status::SequenceError);
  }
  if (uniqueClash(values, std::nullopt)) return done(status::DuplicateKey);
  const std::size_t slot = data_->count();
  own_->records += record;
  own_->deleted.push_back(false);
  for (std::size_t k = 0; k < keys_.size(); ++k) own_->values[k] += values[k];
  // Memory is extended first because writeSlot reads the record from it. On failure the columns
  // are cut back to their length before the write; the indexes were not yet touched.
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
    // The new slot is the highest, so it sits last among equal values. When the first entry with
    // its value is another slot, the write created a duplicate.
    dupCreated = data_->index[k][p] != slot;  // an older record with this value stands before it
  }
  return done(dupCreated ? status::DuplicateFollows : status::Ok);
}

FileStatus IndexedFile::rewrite(std::string_view rec) {
  if (!open_ || (mode_ != OpenMode::InputOutput && mode_ != OpenMode::Extend)) return done(status::NotOpenIO);
  if (!current_ || data_->deleted[*current_]) return done(status::NoCurrentRecord);
  const std::size_t slot = *current_;
  std::string record = padded(rec, recordLength_);
  std::vector<std::string> values;
  for (const KeySpec& k : keys_) values.push_back(k.of(record));
  if (values[0] != keyAt(0, slot)) return done(status::SequenceError);
  // Passing slot keeps the record's own current values from counting as a clash.
  if (uniqueClash(values, slot)) return done(status::DuplicateKey);
  // Swaps the record and its key values in and out of the slot.
  auto exchange = [&] {
    auto swapBytes = [](std::string& column, std::size_t at, std::string& other) {
      std::swap_ranges(other.begin(), other.end(), column.begin() + static_cast<std::ptrdiff_t>(at));
    };
    swapBytes(own_->records, slot * recordLength_, record);
    for (std::size_t k = 0; k < keys_.size(); ++k)
      swapBytes(own_->values[k], slot * keys_[k].length(), values[k]);
  };
  // The slot leaves the indexes while its old values are in place, since removal finds its entry
  // by them, and goes back in under the new ones.
  removeFromIndexes(slot);
  exchange();
  insertInIndexes(slot);
  // exchange left the old bytes in record and values, so exchanging again restores memory to match
  // the file.
  if (!writeSlot(slot)) {
    removeFromIndexes(slot);
    exchange();
    insertInIndexes(slot);
    return done(status::PermanentError);
  }
  return done(status::Ok);
}

FileStatus IndexedFile::deleteCurrent() {
  if (!open_ || (mode_ != OpenMode::InputOutput && mode_ != OpenMode::Extend)) return done(status::NotOpenIO);
  if (!current_ || data_->deleted[*current_]) return done(status::NoCurrentRecord);
  removeFromIndexes(*current_);
  // deleteCurrent writes nothing to the file; the flag and the indexes alone drop the slot, and
  // dirty_ is set.
  own_->deleted[*current_] = true;
  current_.reset();
  dirty_ = true;
  return done(status::Ok);
}

}  // namespace rt
