#pragma once
// Code tables of the unified form: real rights, deed kinds and the technician's
// qualifications. Lookups compare the whole code, blanks included, in table
// order; the first equal row wins.

#include <span>
#include <string_view>

namespace engine::sections {

struct RightRow {
  std::string_view code;         // 3 bytes
  std::string_view description;  // up to 53 bytes, Windows-1252
  char flag;                     // 'Q', 'D' or blank; not printed
};

struct DeedTitleRow {
  std::string_view code;         // 3 bytes
  std::string_view description;  // up to 25 bytes, upper case
};

std::span<const RightRow> rightsTable();
std::span<const DeedTitleRow> deedTitleTable();

// Description of a holder's right; empty when no row has that code.
std::string_view rightDescription(std::string_view code3);

inline constexpr std::string_view kUnknownDeedKind = "CAUSALE ERRATA";
// Description of a deed kind; "CAUSALE ERRATA" when no row has that code.
std::string_view deedTitleDescription(std::string_view code3);

struct TechnicianQualification {
  std::string_view code;              // "01" to "12"
  std::string_view abbreviation;      // up to 8 bytes
  std::string_view provinceRegister;  // codes 01-06, register office not "CR"
  std::string_view districtRegister;  // codes 01-06, register office "CR"
  std::string_view publicEmployee;    // codes 07-12
};

// Row of a qualification code, nullptr for any other code.
const TechnicianQualification* findTechnicianQualification(std::string_view code2);

}  // namespace engine::sections
