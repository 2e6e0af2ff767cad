#pragma once
// Two-character record-file statuses, as the print modules test them.

#include <array>
#include <ostream>
#include <string>
#include <string_view>

namespace rt {

class FileStatus {
 public:
  constexpr FileStatus() : c_{'0', '0'} {}
  constexpr FileStatus(char first, char second) : c_{first, second} {}

  // The two characters, e.g. "23"; the view lives as long as the status object.
  constexpr std::string_view code() const { return std::string_view(c_.data(), 2); }
  std::string str() const { return std::string(code()); }
  // A status whose first character is '0' is a success ("00", "02", ...).
  constexpr bool successful() const { return c_[0] == '0'; }
  constexpr bool operator==(const FileStatus&) const = default;
  constexpr bool operator==(std::string_view two) const { return code() == two; }

 private:
  std::array<char, 2> c_;
};

inline std::ostream& operator<<(std::ostream& os, const FileStatus& s) { return os << s.code(); }

namespace status {
inline constexpr FileStatus Ok{'0', '0'};                 // "00"
inline constexpr FileStatus DuplicateFollows{'0', '2'};   // "02": next record has the same alternate key
inline constexpr FileStatus AtEnd{'1', '0'};              // "10": end of file on a sequential read
inline constexpr FileStatus SequenceError{'2', '1'};      // "21": key out of order / primary key changed
inline constexpr FileStatus DuplicateKey{'2', '2'};       // "22": primary key already present
inline constexpr FileStatus NotFound{'2', '3'};           // "23": no record with that key
inline constexpr FileStatus PermanentError{'3', '0'};     // "30": I/O failure, damaged file
inline constexpr FileStatus FileNotFound{'3', '5'};       // "35": input file missing
inline constexpr FileStatus PermissionDenied{'3', '7'};   // "37"
inline constexpr FileStatus AttributeConflict{'3', '9'};  // "39": layout differs from the stored one
inline constexpr FileStatus AlreadyOpen{'4', '1'};        // "41"
inline constexpr FileStatus NotOpen{'4', '2'};            // "42": close of a closed file
inline constexpr FileStatus NoCurrentRecord{'4', '3'};    // "43": rewrite/delete without a prior read
inline constexpr FileStatus NoNextRecord{'4', '6'};       // "46": read next after a failed start/read
inline constexpr FileStatus NotOpenInput{'4', '7'};       // "47": read on a file not open for input
inline constexpr FileStatus NotOpenOutput{'4', '8'};      // "48": write on a file not open for output
inline constexpr FileStatus NotOpenIO{'4', '9'};          // "49": rewrite/delete not in I-O mode
}  // namespace status

}  // namespace rt
