/*
 * Lays out the holder record (type '2') as named offset and width fields; several overlap, so the
 * bytes from 24 read as a company name, a surname and first name, or one full name, and fields()
 * gathers every field in one list.
 */
#pragma once
// The holder record (type '2'): one holder of rights.

#include "engine/core/records/Record.h"

namespace engine::records {

namespace holder {  // type '2'
inline constexpr Field Number{"number", 8, 3};
inline constexpr Field CompanyName{"companyName", 24, 90};
// Surname (24 to 73) and FirstName (74 to 123) together cover the same bytes as FullName.
inline constexpr Field Surname{"surname", 24, 50};
inline constexpr Field FullName{"fullName", 24, 100};  // a company's name, or surname and first name
// The holder of the common parts: a name head of "BENI COMUNI CENSIBILI   " and the rest blank.
inline constexpr Field NameHead{"nameHead", 24, 24};
// Starts where NameHead ends (24 + 24 = 48) and runs to 124, so head and rest split FullName
// between them.
inline constexpr Field NameRest{"nameRest", 48, 76};
inline constexpr Field FirstName{"firstName", 74, 50};
inline constexpr Field Place{"place", 124, 25};
inline constexpr Field Province{"province", 149, 2};
inline constexpr Field BirthDate{"birthDate", 151, 8};
inline constexpr Field Sex{"sex", 159, 1};
inline constexpr Field FiscalCode{"fiscalCode", 160, 16};
// Ends at 176 like FiscalCode (160 + 16), so it reads the last 11 of those 16 bytes.
inline constexpr Field CompanyFiscalCode{"companyFiscalCode", 165, 11};
inline constexpr Field Regime{"regime", 178, 1};
inline constexpr Field ReferredHolder{"referredHolder", 179, 3};
inline constexpr Field TitleText{"titleText", 182, 50};
inline constexpr Field ShareNumerator{"shareNumerator", 232, 9};
inline constexpr Field ShareDenominator{"shareDenominator", 241, 6};
inline constexpr Field RightCode{"rightCode", 249, 3};
// Returns a span over a function-local static array, so the span stays valid after the call.
inline std::span<const Field> fields() {
  static constexpr Field k[] = {Number,
                                CompanyName,
                                Surname,
                                FullName,
                                NameHead,
                                NameRest,
                                FirstName,
                                Place,
                                Province,
                                BirthDate,
                                Sex,
                                FiscalCode,
                                CompanyFiscalCode,
                                Regime,
                                ReferredHolder,
                                TitleText,
                                ShareNumerator,
                                ShareDenominator,
                                RightCode};
  return k;
}
}  // namespace holder

}  // namespace engine::records
