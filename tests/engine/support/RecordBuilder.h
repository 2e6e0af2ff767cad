#pragma once
// Test fixtures for the engine: records built from (offset, value) lists and
// small record files written by the test.

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

// A number as the three digits of a key part ("007").
inline std::string threeDigits(int n) {
  char s[12];
  std::snprintf(s, sizeof s, "%03d", n);
  return s;
}

// A record of `length` blanks with each value moved in at its offset (values
// are cut at the record's end).
inline std::string makeRecord(std::initializer_list<std::pair<std::size_t, std::string_view>> fields,
                              std::size_t length = 350) {
  std::string rec(length, ' ');
  for (const auto& [offset, value] : fields)
    for (std::size_t i = 0; i < value.size() && offset + i < length; ++i) rec[offset + i] = value[i];
  return rec;
}

// Builds a document record step by step:
//   RecordBuilder().key("123", "001", 'A', "001").type('A').at(97, "002").str()
class RecordBuilder {
 public:
  explicit RecordBuilder(std::size_t length = 350) : rec_(length, ' ') {}

  RecordBuilder& at(std::size_t offset, std::string_view value) {
    for (std::size_t i = 0; i < value.size() && offset + i < rec_.size(); ++i) rec_[offset + i] = value[i];
    return *this;
  }
  // The 16-character key: first character, code, model, part letter and number, "00000".
  RecordBuilder& key(std::string_view code, std::string_view model, char partLetter,
                     std::string_view partNumber, char first = '0') {
    at(0, std::string(1, first)).at(1, code).at(4, model).at(7, std::string(1, partLetter));
    return at(8, partNumber).at(11, "00000");
  }
  RecordBuilder& type(char t) { return at(16, std::string(1, t)); }

  const std::string& str() const { return rec_; }
  operator std::string() const { return rec_; }  // NOLINT: used where a record is wanted
  // The record without its trailing blanks, as a short line of a file.
  std::string line() const {
    const auto last = rec_.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : rec_.substr(0, last + 1);
  }

 private:
  std::string rec_;
};

// A unit's list record of type '4' (ten slots of 20) or '5' (nine of 21);
// unused slots carry a denominator "0000", as filed.
inline RecordBuilder listRecord(std::string_view code, std::string_view model, std::string_view unit,
                                char type) {
  RecordBuilder r = RecordBuilder().key(code, model, 'U', unit).type(type);
  const int entries = type == '4' ? 10 : 9, width = type == '4' ? 20 : 21,
            denominator = type == '4' ? 12 : 13;
  for (int k = 0; k < entries; ++k) r.at(17 + width * k + denominator, "0000");
  return r;
}

// Writes one record a line (LF, or CR LF when `crlf`), creating the folder.
inline void writeRecords(const std::filesystem::path& path, const std::vector<std::string>& records,
                         bool crlf = false) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const std::string& r : records) out << r << (crlf ? "\r\n" : "\n");
}

}  // namespace testsupport
