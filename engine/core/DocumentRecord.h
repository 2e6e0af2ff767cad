#pragma once
// One line of an ORVEL document data file: a 350-character record with a
// 16-character key and a type letter. Layouts are tables of (name, offset,
// width) read through DocumentRecord::field; offsets count from 0.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/DocumentHeader.h"
#include "engine/runtime/Field.h"

namespace engine {

inline constexpr std::size_t kDocumentRecordLength = 350;

// A field of the header layout the batch PDF maker reads too.
constexpr rt::FieldDef sharedField(const common::RecordField& f) { return {f.name, f.offset, f.width}; }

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
inline constexpr rt::FieldDef Key{"Key", 0, 16};
inline constexpr rt::FieldDef KindLetter{"KindLetter", 0, 1};  // '0'; the kind letter in previous documents
inline constexpr rt::FieldDef DocumentCode = sharedField(common::documentheader::DocumentCode);
inline constexpr rt::FieldDef ModelNumber{"ModelNumber", 4, 3};
inline constexpr rt::FieldDef PartLetter{"PartLetter", 7, 1};
inline constexpr rt::FieldDef PartNumber{"PartNumber", 8, 3};
inline constexpr rt::FieldDef PartKey{"PartKey", 7, 4};  // letter and number, "A001" for a header
inline constexpr rt::FieldDef KeyRest{"KeyRest", 11, 5};  // "00000" in records found by key
inline constexpr rt::FieldDef Type{"Type", 16, 1};
inline constexpr rt::FieldDef Body{"Body", 17, 333};
inline constexpr std::array kFields{Key,     KindLetter, DocumentCode, ModelNumber, PartLetter,
                                    PartNumber, PartKey, KeyRest,      Type,        Body};
}  // namespace frame

// Header record (type 'A'): the fields this system reads.
namespace header {
inline constexpr rt::FieldDef CompletionDate{"CompletionDate", 17, 8};  // ddmmyyyy
inline constexpr rt::FieldDef DeclarationType = sharedField(common::documentheader::DeclarationType);
inline constexpr rt::FieldDef TipoMappaleNumber{"TipoMappaleNumber", 28, 8};
inline constexpr rt::FieldDef TipoMappaleDate{"TipoMappaleDate", 36, 8};  // ddmmyyyy
inline constexpr rt::FieldDef LegalReferenceFlag{"LegalReferenceFlag", 44, 1};
inline constexpr rt::FieldDef OrdinaryUnits{"OrdinaryUnits", 76, 3};
inline constexpr rt::FieldDef SpecialUnits{"SpecialUnits", 79, 3};
inline constexpr rt::FieldDef CommonPartsCount{"CommonPartsCount", 82, 3};
inline constexpr rt::FieldDef SuppressedUnits = sharedField(common::documentheader::SuppressedUnits);
inline constexpr rt::FieldDef VariedUnits{"VariedUnits", 88, 3};
inline constexpr rt::FieldDef CreatedUnits{"CreatedUnits", 91, 3};
inline constexpr rt::FieldDef HolderGroup{"HolderGroup", 94, 3};
inline constexpr rt::FieldDef ModelCount = sharedField(common::documentheader::ModelCount);
inline constexpr rt::FieldDef HolderCount{"HolderCount", 100, 3};
inline constexpr rt::FieldDef PreviousUse{"PreviousUse", 127, 35};
inline constexpr rt::FieldDef NewUse{"NewUse", 162, 35};
inline constexpr rt::FieldDef FreeDescription{"FreeDescription", 197, 35};
inline constexpr rt::FieldDef RelatedBuilding{"RelatedBuilding", 232, 16};
inline constexpr rt::FieldDef RelatedSection{"RelatedSection", 232, 3};
inline constexpr rt::FieldDef RelatedSheet{"RelatedSheet", 235, 4};
inline constexpr rt::FieldDef RelatedParcel{"RelatedParcel", 239, 5};
inline constexpr rt::FieldDef RelatedDenominator{"RelatedDenominator", 244, 4};
inline constexpr rt::FieldDef BuildingStatus{"BuildingStatus", 248, 1};  // '0', '1', '2'
inline constexpr rt::FieldDef ExistingIdentifier{"ExistingIdentifier", 249, 25};
inline constexpr rt::FieldDef ExistingMunicipality{"ExistingMunicipality", 249, 5};
inline constexpr rt::FieldDef TitleFlag = sharedField(common::documentheader::TitleFlag);
inline constexpr rt::FieldDef Municipality = sharedField(common::documentheader::Municipality);

// One-character flags of a variation's causes ('1' = set) and of afferent units.
inline constexpr std::array<std::size_t, 16> kCauseFlagOffsets{56, 57, 58, 59, 60, 61, 62, 63,
                                                                64, 65, 66, 67, 68, 69, 73, 75};
inline constexpr std::array<std::size_t, 3> kAfferentKindFlagOffsets{71, 72, 74};
// Six 4-digit counts of attached forms and plans.
inline constexpr std::array<rt::FieldDef, 6> kAttachmentCounts{{
    {"AttachmentCount1", 103, 4}, {"AttachmentCount2", 107, 4}, {"AttachmentCount3", 111, 4},
    {"AttachmentCount4", 115, 4}, {"AttachmentCount5", 119, 4}, {"AttachmentCount6", 123, 4}}};

inline constexpr std::array kFields{
    CompletionDate,  DeclarationType,  TipoMappaleNumber, TipoMappaleDate, LegalReferenceFlag,
    OrdinaryUnits,   SpecialUnits,     CommonPartsCount,  SuppressedUnits, VariedUnits,
    CreatedUnits,    HolderGroup,      ModelCount,        HolderCount,     PreviousUse,
    NewUse,          FreeDescription,  RelatedBuilding,   RelatedSection,  RelatedSheet,
    RelatedParcel,   RelatedDenominator, BuildingStatus,  ExistingIdentifier,
    ExistingMunicipality, TitleFlag,   Municipality};
}  // namespace header

// Technician record (part letter 'M', part number "001").
namespace technician {
inline constexpr rt::FieldDef DeclarantSurname{"DeclarantSurname", 17, 24};
inline constexpr rt::FieldDef DeclarantFirstName{"DeclarantFirstName", 41, 20};
inline constexpr rt::FieldDef ResidenceTown{"ResidenceTown", 61, 25};
inline constexpr rt::FieldDef ResidenceProvince{"ResidenceProvince", 86, 2};
inline constexpr rt::FieldDef Street{"Street", 88, 35};
inline constexpr rt::FieldDef HouseNumber{"HouseNumber", 123, 5};
inline constexpr rt::FieldDef Postcode{"Postcode", 128, 5};
inline constexpr rt::FieldDef Surname{"Surname", 133, 24};
inline constexpr rt::FieldDef FirstName{"FirstName", 157, 20};
inline constexpr rt::FieldDef Name{"Name", 133, 44};  // surname and first name as one field
inline constexpr rt::FieldDef FiscalCode{"FiscalCode", 177, 16};
inline constexpr rt::FieldDef Qualification{"Qualification", 193, 2};  // "01" to "12"
inline constexpr rt::FieldDef RegisterNumber{"RegisterNumber", 195, 5};
inline constexpr rt::FieldDef RegisterProvince{"RegisterProvince", 200, 2};
inline constexpr rt::FieldDef DeclarationsLayout{"DeclarationsLayout", 327, 1};  // '1': declarations layout

inline constexpr std::array kFields{DeclarantSurname, DeclarantFirstName, ResidenceTown, ResidenceProvince,
                                    Street,           HouseNumber,        Postcode,      Surname,
                                    FirstName,        Name,               FiscalCode,    Qualification,
                                    RegisterNumber,   RegisterProvince,   DeclarationsLayout};
}  // namespace technician

// A record always held as 350 characters: a shorter line is blank-filled, a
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
