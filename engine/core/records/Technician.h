#pragma once
// The technician record (part letter 'M', part number "001"): found by its key.

#include "engine/core/records/Record.h"

namespace engine::records {

// Technician record (part letter 'M', part number "001").
namespace technician {
inline constexpr Field DeclarantSurname{"DeclarantSurname", 17, 24};
inline constexpr Field DeclarantFirstName{"DeclarantFirstName", 41, 20};
inline constexpr Field ResidenceTown{"ResidenceTown", 61, 25};
inline constexpr Field ResidenceProvince{"ResidenceProvince", 86, 2};
inline constexpr Field Street{"Street", 88, 35};
inline constexpr Field HouseNumber{"HouseNumber", 123, 5};
inline constexpr Field Postcode{"Postcode", 128, 5};
inline constexpr Field Surname{"Surname", 133, 24};
inline constexpr Field FirstName{"FirstName", 157, 20};
inline constexpr Field Name{"Name", 133, 44};  // surname and first name as one field
inline constexpr Field FiscalCode{"FiscalCode", 177, 16};
inline constexpr Field Qualification{"Qualification", 193, 2};  // "01" to "12"
inline constexpr Field RegisterNumber{"RegisterNumber", 195, 5};
inline constexpr Field RegisterProvince{"RegisterProvince", 200, 2};
inline constexpr Field DeclarationsLayout{"DeclarationsLayout", 327, 1};  // '1': declarations layout

inline constexpr std::array kFields{
    DeclarantSurname, DeclarantFirstName, ResidenceTown,  ResidenceProvince, Street,
    HouseNumber,      Postcode,           Surname,        FirstName,         Name,
    FiscalCode,       Qualification,      RegisterNumber, RegisterProvince,  DeclarationsLayout};
}  // namespace technician

}  // namespace engine::records
