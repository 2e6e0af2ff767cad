#pragma once
// One line of an ORVEL document data file: a fixed-length record with a
// 16-character key and a type letter. The layouts live in engine/core/records/
// and are read through DocumentRecord::field; offsets count from 0.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/records/Header.h"
#include "engine/core/records/Record.h"
#include "engine/core/records/Technician.h"
#include "engine/runtime/Field.h"

namespace engine {

inline constexpr std::size_t kDocumentRecordLength = records::kLength;

namespace recordtype = records::recordtype;
namespace frame = records::frame;
namespace header = records::header;
namespace technician = records::technician;

// A record always held at its full length: a shorter line is blank-filled, a
// longer one cut, so every field of the layouts above can be read.
class DocumentRecord {
 public:
  DocumentRecord() : data_(kDocumentRecordLength, ' ') {}
  explicit DocumentRecord(std::string_view line) : data_(rt::padded(line, kDocumentRecordLength)) {}

  // The one accessor of the layouts. A field reaching past 350 reads as blanks
  // beyond the record's end (none of the tables does).
  std::string field(const rt::FieldDef& f) const { return rt::fieldOf(data_, f); }
  std::string_view view(const rt::FieldDef& f) const {
    return std::string_view(data_).substr(f.offset, f.width);
  }
  void set(const rt::FieldDef& f, std::string_view value) {
    rt::moveField(data_.data() + f.offset, f.width, value);
  }

  std::string_view key() const { return view(frame::Key); }
  char type() const { return data_[frame::Type.offset]; }
  std::string_view documentCode() const { return view(frame::DocumentCode); }
  std::string_view modelNumber() const { return view(frame::ModelNumber); }
  char partLetter() const { return data_[frame::PartLetter.offset]; }
  std::string_view partNumber() const { return view(frame::PartNumber); }
  char at(std::size_t offset) const { return offset < data_.size() ? data_[offset] : ' '; }

  const std::string& bytes() const { return data_; }

 private:
  std::string data_;
};

// The 16-character key of a record found by key: '0', code, model, part
// letter and number, "00000".
std::string recordKey(std::string_view code, std::string_view model, char partLetter,
                      std::string_view partNumber);
// Key of the header of a model ("A001").
std::string headerKey(std::string_view code, std::string_view model);
// Key of the technician record: model "000" for kind 'V', "001" otherwise.
std::string technicianKey(std::string_view code, char kind);

}  // namespace engine
