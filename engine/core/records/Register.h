#pragma once
// The municipality register "COMUNI.DAT" (with "COMUNI.IDX"): 70-character
// records, one per municipality, keyed by each of its codes and names.

#include <array>
#include <cstddef>
#include <string_view>

#include "engine/core/records/Record.h"
#include "engine/core/text/TextRules.h"

namespace engine::records::municipality {

inline constexpr std::size_t kLength = 70;

inline constexpr Field CadastralCode{"CadastralCode", 0, 5};  // office code + 3 characters
inline constexpr Field Office{"Office", 0, 2};                // the cadastral code's office code
inline constexpr Field Name{"Name", 5, 25};
inline constexpr Field SecondName{"SecondName", 30, 25};
inline constexpr Field NationalCode{"NationalCode", 55, 4};  // letter + 3 digits
inline constexpr Field Province{"Province", 59, 2};
inline constexpr Field ChiefTownFlag{"ChiefTownFlag", 61, 1};  // "1": chief town of its province
inline constexpr Field Reserved{"Reserved", 62, 8};
inline constexpr std::array kFields{CadastralCode, Office,   Name,          SecondName,
                                    NationalCode,  Province, ChiefTownFlag, Reserved};

// Key numbers: each key is its one field.
inline constexpr std::size_t kKeyCadastralCode = 0;  // unique
inline constexpr std::size_t kKeyName = 1;
inline constexpr std::size_t kKeySecondName = 2;
inline constexpr std::size_t kKeyNationalCode = 3;
inline constexpr std::size_t kKeyProvince = 4;

// Codes in the register and asked of it are plain ASCII letters and digits.
inline bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A code as callers give it, left-aligned in a longer field: a national code
// is a letter and three digits, a cadastral code a letter, a digit and three
// free characters; blanks follow either.
inline bool isNationalCodeForm(std::string_view ref) {
  return ref.size() >= NationalCode.width && isLetter(ref[0]) && allDigits(ref.substr(1, 3)) &&
         isBlank(ref.substr(NationalCode.width));
}
inline bool isCadastralCodeForm(std::string_view ref) {
  return ref.size() >= CadastralCode.width && isLetter(ref[0]) && isDigit(ref[1]) &&
         isBlank(ref.substr(CadastralCode.width));
}

// A letter in the second position of a register's cadastral code marks an
// office of a province added after the table of offices.
inline bool isNewProvinceOffice(std::string_view cadastralCode) {
  return cadastralCode.size() > 1 && isLetter(cadastralCode[1]);
}

}  // namespace engine::records::municipality
