/*
 * Describes the unit record as Field constants, each a name, a byte offset and a width, in record
 * order from the unit number at 8 to the display flag at 227. Some fields overlap: Parcel covers
 * ParcelNumber and ParcelDenominator, and Identifier spans section to sub-unit, so a caller can
 * read either the whole or its parts. addressText strips the unprinted prefix of an address, and
 * fields() gives the ordered constants for walking a record.
 */
#pragma once
// The unit record (type '3'): one real-estate unit of the document.

#include "engine/core/records/Record.h"

namespace engine::records {

namespace unit {  // type '3'
inline constexpr Field Number{"number", 8, 3};
inline constexpr Field SpecialPart{"specialPart", 17, 7};
inline constexpr Field Operation{"operation", 24, 1};
inline constexpr Field Section{"section", 25, 3};
inline constexpr Field Sheet{"sheet", 28, 4};
inline constexpr Field Parcel{"parcel", 32, 9};  // number (5) + denominator (4)
inline constexpr Field ParcelNumber{"parcelNumber", 32, 5};
inline constexpr Field ParcelDenominator{"parcelDenominator", 37, 4};
inline constexpr Field SubUnit{"subUnit", 41, 4};
// Section (3), sheet (4), parcel (9) and sub-unit (4) add up to 20, so it ends at 45, where
// Address begins.
inline constexpr Field Identifier{"identifier", 25, 20};  // section to sub-unit
inline constexpr Field Address{"address", 45, 50};
inline constexpr Field Civic1{"civic1", 95, 6};
inline constexpr Field Civic2{"civic2", 101, 6};
inline constexpr Field Civic3{"civic3", 107, 6};
inline constexpr Field Floor1{"floor1", 113, 4};
inline constexpr Field Floor2{"floor2", 117, 4};
inline constexpr Field Floor3{"floor3", 121, 4};
inline constexpr Field Staircase{"staircase", 125, 2};
inline constexpr Field Interior{"interior", 127, 3};
inline constexpr Field Plot{"plot", 130, 2};
inline constexpr Field Building{"building", 132, 2};
inline constexpr Field UtilityOperation{"utilityOperation", 134, 1};
inline constexpr Field UtilitySection{"utilitySection", 135, 3};
inline constexpr Field UtilitySheet{"utilitySheet", 138, 4};
// Covers bytes 142 to 150 and ends where UtilitySubUnit starts; only its first five bytes have a
// field of their own.
inline constexpr Field UtilityParcel{"utilityParcel", 142, 9};
inline constexpr Field UtilityParcelNumber{"utilityParcelNumber", 142, 5};
inline constexpr Field UtilitySubUnit{"utilitySubUnit", 151, 4};
inline constexpr Field BuildingFormRef{"buildingFormRef", 155, 4};
inline constexpr Field CensusZone{"censusZone", 159, 3};
inline constexpr Field CategoryLetter{"categoryLetter", 162, 1};
inline constexpr Field CategoryNumber{"categoryNumber", 163, 2};
inline constexpr Field Class{"class", 165, 2};
inline constexpr Field Consistency{"consistency", 167, 7};
inline constexpr Field Surface{"surface", 174, 5};
inline constexpr Field Rendita{"rendita", 179, 10};
inline constexpr Field FloorPlanRef{"floorPlanRef", 220, 7};
inline constexpr Field ShowAsR{"showAsR", 227, 1};
// The text of an address (type '3', and the entries of type '6'): a first
// '*' marks a prefix of 6 bytes that is never printed, a '#' one of 8.
inline std::string_view addressText(std::string_view address) {
  // An empty view comes back unchanged, so the index below is never out of range.
  if (address.empty()) return address;
  // The min keeps a short value from throwing: "*AB" gives an empty view rather than an
  // out-of-range substr. The result points into the caller's buffer and must not outlive it.
  if (address[0] == '*') return address.substr(std::min<std::size_t>(6, address.size()));
  // Example: "#1234567VIA ROMA" loses its first eight bytes and gives "VIA ROMA".
  if (address[0] == '#') return address.substr(std::min<std::size_t>(8, address.size()));
  return address;
}
// Identifier is left out, but every other constant is listed, each once, in offset order. The
// array is static, so the returned span stays valid for the program's life.
inline std::span<const Field> fields() {
  static constexpr Field k[] = {Number,
                                SpecialPart,
                                Operation,
                                Section,
                                Sheet,
                                Parcel,
                                ParcelNumber,
                                ParcelDenominator,
                                SubUnit,
                                Address,
                                Civic1,
                                Civic2,
                                Civic3,
                                Floor1,
                                Floor2,
                                Floor3,
                                Staircase,
                                Interior,
                                Plot,
                                Building,
                                UtilityOperation,
                                UtilitySection,
                                UtilitySheet,
                                UtilityParcel,
                                UtilityParcelNumber,
                                UtilitySubUnit,
                                BuildingFormRef,
                                CensusZone,
                                CategoryLetter,
                                CategoryNumber,
                                Class,
                                Consistency,
                                Surface,
                                Rendita,
                                FloorPlanRef,
                                ShowAsR};
  return k;
}
}  // namespace unit

}  // namespace engine::records
