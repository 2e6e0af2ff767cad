#pragma once
// What every record of a document data file shares: its length, the key frame,
// the type letters, the three-digit model number and the runs of equal entries
// that several record types hold. Each family's own layout has a file of its
// own beside this one; every field is read through common::fieldOf.

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "common/DocumentHeader.h"
#include "common/RecordField.h"
#include "engine/runtime/Field.h"
#include "engine/runtime/IndexedFile.h"

namespace engine::records {

using common::Field;
using common::fieldOf;
using rt::isBlank;

// Every line of a document data file is a record of this many bytes.
inline constexpr std::size_t kLength = 350;

// Record types (offset 16).
namespace recordtype {
inline constexpr char Header = 'A';
inline constexpr char Holder = '2';
inline constexpr char Unit = '3';
inline constexpr char UnitReferences = '4';
inline constexpr char UnitUtilities = '5';
inline constexpr char UnitAddresses = '6';
inline constexpr char CommonParts = '8';
inline constexpr char Notes = '9';
inline constexpr char BuildingForm1Part1 = 'B';
inline constexpr char BuildingForm1Part2 = 'H';
inline constexpr char BuildingForm1Continuation = 'L';
inline constexpr char BuildingForm2Part1 = 'M';
inline constexpr char BuildingForm2Continuation = 'O';
inline constexpr char BuildingForm2Part2 = 'P';
}  // namespace recordtype

// The frame every record shares.
namespace frame {
inline constexpr Field Key{"Key", 0, 16};
inline constexpr Field KindLetter{"KindLetter", 0, 1};  // '0'; the kind letter in previous documents
inline constexpr Field DocumentCode = common::documentheader::DocumentCode;
inline constexpr Field ModelNumber{"ModelNumber", 4, 3};
inline constexpr Field PartLetter{"PartLetter", 7, 1};
inline constexpr Field PartNumber{"PartNumber", 8, 3};
inline constexpr Field PartKey{"PartKey", 7, 4};    // letter and number, "A001" for a header
inline constexpr Field GroupKey{"GroupKey", 0, 7};  // kind letter, code and model
inline constexpr Field KeyRest{"KeyRest", 11, 5};   // "00000" in records found by key
inline constexpr Field Type{"Type", 16, 1};
inline constexpr Field Body{"Body", 17, 333};
inline constexpr std::array kFields{Key,     KindLetter, DocumentCode, ModelNumber, PartLetter, PartNumber,
                                    PartKey, GroupKey,   KeyRest,      Type,        Body};
}  // namespace frame

// Field `f` of a record known to be whole, without a copy.
inline std::string_view viewOf(std::string_view record, const Field& f) {
  return record.substr(f.offset, f.width);
}

// The key of an indexed file made of `parts`, in this order.
inline rt::KeySpec keyOf(std::initializer_list<Field> parts, bool duplicates) {
  rt::KeySpec k{{}, duplicates};
  for (const Field& f : parts) k.parts.push_back({f.offset, f.width});
  return k;
}

// A three-digit model number ("001" to "999") as a number; -1 when the text is
// not three digits.
inline int modelNumber(std::string_view digits) {
  if (digits.size() != 3) return -1;
  int n = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}
// `n` (0 to 999) as a three-digit model number.
inline std::string modelNumberText(int n) {
  return {static_cast<char>('0' + n / 100 % 10), static_cast<char>('0' + n / 10 % 10),
          static_cast<char>('0' + n % 10)};
}

// A run of equal entries inside a record: entry k (from 1) starts at
// first + width * (k - 1).
struct SlotRun {
  std::string_view name;
  std::size_t first;
  std::size_t count;
  std::size_t width;
};

// The bytes of entry k (1-based) of a run; blanks where the record is too short.
inline std::string entryOf(std::string_view record, SlotRun run, std::size_t k) {
  return fieldOf(record, run.first + run.width * (k - 1), run.width);
}

// A parcel reference (section, sheet, parcel number and denominator, sub-unit)
// left empty: blank throughout except a denominator "0000". An all-blank entry
// is not empty.
inline bool isEmptyReference(std::string_view entry, const Field& denominator) {
  if (fieldOf(entry, denominator) != "0000") return false;
  return isBlank(entry.substr(0, denominator.offset)) &&
         isBlank(entry.substr(std::min(entry.size(), denominator.offset + denominator.width)));
}

// Non-empty entries of a record's run.
template <typename Empty>
int filledEntries(std::string_view record, SlotRun run, Empty isEmpty) {
  int n = 0;
  for (std::size_t k = 1; k <= run.count; ++k) {
    if (!isEmpty(entryOf(record, run, k))) ++n;
  }
  return n;
}

}  // namespace engine::records
