#pragma once
// Indexed record files: fixed-length records with a primary key (key 0) and
// alternate keys; a key may allow duplicates, which are delivered in the order
// they were written.
//
// Stored form, for a data file "NAME.DAT":
//  - NAME.DAT: the records in write order, each exactly recordLength bytes
//    followed by LF (a deleted record disappears when the file is closed);
//  - NAME.IDX (or another name given to the constructor): a small text
//    manifest with the layout, one item a line:
//        ORVELIDX 1
//        record <length>
//        key <n> <dup|unique> <offset>:<length>[,<offset>:<length>...]
//    keys numbered from 0, in order.
// The indexes are built in memory: at open for update, else at their first
// use (a unique key's at open, to find a damaged file); records are compared
// as unsigned bytes. There is no locking: one program owns the file while it is open.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/RecordFile.h"

namespace rt {

// One piece of a key: `length` bytes at `offset` of the record.
struct KeyPart {
  std::size_t offset;
  std::size_t length;
  bool operator==(const KeyPart&) const = default;
};

// A key is its parts joined in order.
struct KeySpec {
  std::vector<KeyPart> parts;
  bool duplicates = false;
  std::size_t length() const;
  std::string of(std::string_view record) const;
  bool operator==(const KeySpec&) const = default;
};

enum class StartCondition { Equal, NotLess, Greater };

// Dynamic: writes in any order. Sequential: every write must have a primary key
// greater than the one written before ("21" otherwise), as in a front-to-back load.
enum class AccessMode { Dynamic, Sequential };

class IndexedFile : public RecordFile {
  struct Contents;

 public:
  // `keys[0]` is the primary key. With no keys, the layout stored with the file
  // is used (an open for output then fails with "39"). `indexPath` defaults to
  // the data path with the extension ".IDX" (".idx" when the data file's
  // extension is lower case); existing files are found whatever the case of
  // their names.
  IndexedFile(std::filesystem::path dataPath, std::size_t recordLength, std::vector<KeySpec> keys,
              AccessMode access = AccessMode::Dynamic,
              std::optional<std::filesystem::path> indexPath = std::nullopt);
  ~IndexedFile() override;

  // Input / InputOutput: "35" when the data file or its manifest is missing,
  // "39" when the stored layout differs from the declared one, "30" a damaged
  // file. Output: creates both files anew. Extend: as InputOutput, creating
  // missing files.
  FileStatus open(OpenMode mode) override;
  // As open(Input) for a large file of which few records are read: only the
  // keys are kept in memory, and each record is read from the file when it is
  // asked for. A record that no longer has the key it was found by (the file
  // changed since the open) answers "30".
  FileStatus openForLookups();
  // "00", "42" when not open, "30" when the files cannot be finished.
  FileStatus close() override;

  // The records and indexes of a file open for Input, as read at that open.
  // It never changes, whatever later happens to the files (after
  // openForLookups it holds the keys, and a record the file no longer holds as
  // it was answers "30"), and it serves any number of handles at once; an
  // empty image stands for none.
  class Image {
   public:
    explicit operator bool() const { return contents_ != nullptr; }

   private:
    friend class IndexedFile;
    std::shared_ptr<const Contents> contents_;
  };
  // The image of this file when it is open for Input, else an empty one.
  Image image();
  // Opens for Input over an image taken from a handle of the same layout,
  // without reading the files: as open(Input) but for the statuses, "39" when
  // the layouts differ, "35" for an empty image. Reads and positions are this
  // handle's own.
  FileStatus open(const Image& image);

  // The next record in the order of the key of reference (the primary key after
  // open, else the key of the last readByKey/start). "02" when the record after
  // it has the same value of that key (keys with duplicates), "10" at the end
  // (again on every later read), "46" after a failed readByKey/start.
  FileStatus readNext() override;
  using RecordFile::readNext;
  // "00" or "02" (see readNext for that key), "22" a duplicate primary key or
  // a duplicate value of another unique key, "21" out of order in Sequential
  // access, "48" not open for Output/Extend/InputOutput. A new duplicate value
  // of an alternate key gives "02".
  FileStatus write(std::string_view rec) override;

  // Reads the first record (in write order) whose key `keyIndex` equals `value`
  // (`value` moved into a field of the key's length); it becomes the key of
  // reference and the position for readNext. "00", "02", "23" not found.
  FileStatus readByKey(std::size_t keyIndex, std::string_view value);
  // Positions for readNext at the first record whose key `keyIndex` satisfies
  // `cond` against `value`, comparing only the first value.size() bytes of the
  // key (a shorter value is a generic key; an empty value with NotLess means the
  // first record). Does not read. "00", "23" when no record qualifies.
  FileStatus start(std::size_t keyIndex, StartCondition cond, std::string_view value);

  // Replace / remove the record last read ("43" when there is none, "49" when
  // not open InputOutput/Extend). Rewrite keeps the record's place among its
  // duplicates; "21" when its primary key changed, "22" when it would duplicate
  // a unique key.
  FileStatus rewrite(std::string_view rec);
  FileStatus deleteCurrent();

  const std::vector<KeySpec>& keys() const { return keys_; }
  const std::filesystem::path& indexPath() const { return indexPath_; }
  std::size_t recordCount() const;

  // The manifest path used for `dataPath` when none is given.
  static std::filesystem::path defaultIndexPath(const std::filesystem::path& dataPath);

 private:
  // Where readNext goes on: after (or at, when inclusive) the entry with this key
  // value and slot number. Kept by value, so it survives writes and deletes.
  struct Cursor {
    std::string key;
    std::size_t slot = 0;
    bool inclusive = false;
  };
  // What an open file holds in memory. Shared by handles open for Input over
  // one image, and then changed only by building an index at its first use.
  struct Contents {
    std::size_t recordLength = 0;
    std::vector<KeySpec> keys;
    // The records end to end, slot after slot: one block, as few pages as the
    // file itself. Empty when they are left in the file.
    std::string records;
    // After openForLookups: the data file, read by slot. Fresh memory is what
    // a short run pays most for, and the file's pages are already in memory.
    int file = -1;
    ~Contents();
    std::vector<bool> deleted;  // per slot
    // Per key, filled with its index: the slots' values of the key end to end,
    // and the slot numbers in key order.
    mutable std::vector<std::string> values;
    mutable std::vector<std::vector<std::size_t>> index;
    std::unique_ptr<std::once_flag[]> built;  // per key: index built

    std::size_t count() const { return deleted.size(); }
    std::string_view record(std::size_t slot) const {
      return std::string_view(records).substr(slot * recordLength, recordLength);
    }
  };

  void startAfresh();
  FileStatus openAs(OpenMode mode, bool recordsInFile);
  FileStatus openExisting(bool create, bool update, bool recordsInFile);
  FileStatus createNew();
  bool writeManifest() const;
  FileStatus loadManifest();
  FileStatus loadData(bool recordsInFile);
  FileStatus checkUniqueKeys();
  void fillValues(std::size_t keyIndex) const;
  bool asOpened(std::size_t slot, std::string_view record) const;
  // Makes the record at `slot` the current one, found by key `keyIndex`.
  bool fetch(std::size_t slot, std::size_t keyIndex);
  void prepareIndexes();
  void buildAllIndexes();
  void ensureIndex(std::size_t keyIndex) const;
  std::string_view keyAt(std::size_t keyIndex, std::size_t slot) const;  // the slot's value of the key
  void insertInIndexes(std::size_t slot);
  void removeFromIndexes(std::size_t slot);
  bool uniqueClash(const std::vector<std::string>& keyValues, std::optional<std::size_t> except) const;
  bool hasDuplicateAfter(std::size_t keyIndex, std::size_t pos) const;
  std::size_t lowerBound(std::size_t keyIndex, const Cursor& c) const;
  bool writeSlot(std::size_t slot);
  FileStatus compact();

  std::vector<KeySpec> declared_;
  std::vector<KeySpec> keys_;
  AccessMode access_;
  std::filesystem::path indexPath_;
  std::filesystem::path openedData_;
  std::FILE* fp_ = nullptr;
  // Slots are numbered in write order, which orders duplicates. The handle
  // reads data_; it changes only its own contents (own_, null while shared).
  std::shared_ptr<const Contents> data_;
  std::shared_ptr<Contents> own_;
  std::size_t keyOfReference_ = 0;
  std::optional<Cursor> cursor_;  // nullopt: before the first record
  bool positionLost_ = false;
  std::optional<std::size_t> current_;  // slot of the record last read
  std::optional<std::string> lastPrimary_;
  bool dirty_ = false;
};

}  // namespace rt
