// The indexes of an indexed file: per key, the slots' values of the key and
// the slots in key order, built at the first use of the key and kept in step
// by writes, rewrites and deletes.
#include "engine/runtime/IndexedFile.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "engine/runtime/Prefault.h"
#include "engine/runtime/StoredSlots.h"

namespace rt {

namespace {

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

}  // namespace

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
    stored::forEachStored(c.file, c.recordLength, [&](std::size_t slot, std::string_view rec) {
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
    if (rec.substr(p.offset, p.length) != std::string_view(data_->values[0]).substr(at, p.length))
      return false;
    at += p.length;
  }
  return true;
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
  return keys_[k].duplicates && pos + 1 < ix.size() && keyAt(k, ix[pos + 1]) == keyAt(k, ix[pos]);
}

}  // namespace rt
