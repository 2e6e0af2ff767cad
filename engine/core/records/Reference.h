#pragma once
// The runs of parcel references that follow a unit: further references (type
// '4'), utilities (type '5') and addresses (type '6'), and the common parts
// (type '8').

#include "engine/core/records/Record.h"

namespace engine::records {

namespace reference {  // entries of type '4'
inline constexpr SlotRun Entries{"references", 17, 10, 20};
inline constexpr Field Section{"section", 0, 3};
inline constexpr Field Sheet{"sheet", 3, 4};
inline constexpr Field Parcel{"parcel", 7, 9};
inline constexpr Field ParcelNumber{"parcelNumber", 7, 5};
inline constexpr Field ParcelDenominator{"parcelDenominator", 12, 4};
inline constexpr Field SubUnit{"subUnit", 16, 4};
inline std::span<const Field> fields() {
  static constexpr Field k[] = {Section, Sheet, Parcel, ParcelNumber, ParcelDenominator, SubUnit};
  return k;
}
// Blank throughout except a denominator "0000"; an all-blank entry still counts.
inline bool isEmpty(std::string_view entry) { return isEmptyReference(entry, ParcelDenominator); }
inline int filledCount(std::string_view record) { return filledEntries(record, Entries, isEmpty); }
}  // namespace reference

namespace utility {  // entries of type '5'
inline constexpr SlotRun Entries{"utilities", 17, 9, 21};
inline constexpr Field Operation{"operation", 0, 1};
inline constexpr Field Section{"section", 1, 3};
inline constexpr Field Sheet{"sheet", 4, 4};
inline constexpr Field Parcel{"parcel", 8, 9};
inline constexpr Field ParcelNumber{"parcelNumber", 8, 5};
inline constexpr Field ParcelDenominator{"parcelDenominator", 13, 4};
inline constexpr Field SubUnit{"subUnit", 17, 4};
inline std::span<const Field> fields() {
  static constexpr Field k[] = {Operation, Section, Sheet, Parcel, ParcelNumber, ParcelDenominator, SubUnit};
  return k;
}
inline bool isEmpty(std::string_view entry) { return isEmptyReference(entry, ParcelDenominator); }
inline int filledCount(std::string_view record) { return filledEntries(record, Entries, isEmpty); }
}  // namespace utility

namespace address {  // entries of type '6'
inline constexpr SlotRun Entries{"addresses", 17, 3, 68};
inline constexpr Field Address{"address", 0, 50};
inline constexpr Field Civic1{"civic1", 50, 6};
inline constexpr Field Civic2{"civic2", 56, 6};
inline constexpr Field Civic3{"civic3", 62, 6};
inline std::span<const Field> fields() {
  static constexpr Field k[] = {Address, Civic1, Civic2, Civic3};
  return k;
}
inline bool isEmpty(std::string_view entry) { return isBlank(entry); }
}  // namespace address

namespace commonpart {  // entries of type '8'
inline constexpr SlotRun Entries{"commonParts", 17, 7, 32};
inline constexpr Field Section{"section", 0, 3};
inline constexpr Field Sheet{"sheet", 3, 4};
inline constexpr Field Parcel{"parcel", 7, 9};
inline constexpr Field ParcelNumber{"parcelNumber", 7, 5};
inline constexpr Field ParcelDenominator{"parcelDenominator", 12, 4};
inline constexpr Field SubUnit{"subUnit", 16, 4};
inline constexpr Field Floor1{"floor1", 20, 4};
inline constexpr Field Floor2{"floor2", 24, 4};
inline constexpr Field Floor3{"floor3", 28, 4};
inline constexpr Field Head{"head", 17, 12};  // all blank: the section ends
inline std::span<const Field> fields() {
  static constexpr Field k[] = {Section, Sheet,  Parcel, ParcelNumber, ParcelDenominator,
                                SubUnit, Floor1, Floor2, Floor3};
  return k;
}
// Blank except a denominator of "0000" or blanks; ends the section.
inline bool isEmpty(std::string_view entry) {
  return isEmptyReference(entry, ParcelDenominator) || isBlank(entry);
}
}  // namespace commonpart

}  // namespace engine::records
