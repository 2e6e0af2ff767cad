/*
 * Slices entries out of repeated runs, tells empty entries by per-layout rules, and gives each
 * record layout's field list. Each fields() returns a span over a function-local static constexpr
 * array, so the span stays valid for the whole program. Emptiness differs by layout. References
 * and utilities are empty only with an exact "0000" denominator. Common parts also accept a blank
 * denominator. Addresses must be all blank.
 */
#include "engine/unified_form/FormRecords.h"

namespace engine::uf {

std::string entryOf(std::string_view record, SlotRun run, std::size_t k) {
  // Entry k counts from 1. For references {17, 10, 20}, k = 3 starts at 17 + 20 × 2 = 57 and is 20
  // bytes wide.
  return fieldOf(record, run.first + run.width * (k - 1), run.width);
}

namespace {
// Blank everywhere except a denominator that reads "0000".
bool blankButZeroDenominator(std::string_view entry, Field denominator) {
  // The denominator is tested first. The bytes before it and after it must then both be blank. An
  // all-blank entry fails at the denominator test, so it counts as used.
  if (entry.substr(denominator.offset, denominator.width) != "0000") return false;
  return isBlank(entry.substr(0, denominator.offset)) &&
         isBlank(entry.substr(denominator.offset + denominator.width));
}
}  // namespace

namespace holder {
std::span<const Field> fields() {
  // Some fields share bytes: CompanyName covers 24 to 113, the same span as Surname and FirstName,
  // and CompanyFiscalCode lies inside FiscalCode. A record is read one way or the other.
  static constexpr Field k[] = {Number, CompanyName, Surname, FirstName, Place, Province,
                                BirthDate, Sex, FiscalCode, CompanyFiscalCode, Regime,
                                ReferredHolder, TitleText, ShareNumerator, ShareDenominator,
                                RightCode};
  return k;
}
}  // namespace holder

namespace unit {
std::span<const Field> fields() {
  // Parcel is listed along with the ParcelNumber and ParcelDenominator fields it spans, and
  // UtilityParcel along with UtilityParcelNumber.
  static constexpr Field k[] = {
      Number, SpecialPart, Operation, Section, Sheet, Parcel, ParcelNumber, ParcelDenominator,
      SubUnit, Address, Civic1, Civic2, Civic3, Floor1, Floor2, Floor3, Staircase, Interior,
      Plot, Building, UtilityOperation, UtilitySection, UtilitySheet, UtilityParcel,
      UtilityParcelNumber, UtilitySubUnit, BuildingFormRef, CensusZone, CategoryLetter,
      CategoryNumber, Class, Consistency, Surface, Rendita, FloorPlanRef, ShowAsR};
  return k;
}
}  // namespace unit

namespace reference {
std::span<const Field> fields() {
  static constexpr Field k[] = {Section, Sheet, Parcel, ParcelNumber, ParcelDenominator, SubUnit};
  return k;
}
bool isEmpty(std::string_view entry) { return blankButZeroDenominator(entry, ParcelDenominator); }
}  // namespace reference

namespace utility {
std::span<const Field> fields() {
  static constexpr Field k[] = {Operation, Section, Sheet, Parcel, ParcelNumber,
                                ParcelDenominator, SubUnit};
  return k;
}
bool isEmpty(std::string_view entry) { return blankButZeroDenominator(entry, ParcelDenominator); }
}  // namespace utility

namespace address {
std::span<const Field> fields() {
  static constexpr Field k[] = {Address, Civic1, Civic2, Civic3};
  return k;
}
// Any non-blank byte anywhere in the 68 bytes makes the address used.
bool isEmpty(std::string_view entry) { return isBlank(entry); }
}  // namespace address

namespace commonpart {
std::span<const Field> fields() {
  static constexpr Field k[] = {Section, Sheet, Parcel, ParcelNumber, ParcelDenominator,
                                SubUnit, Floor1, Floor2, Floor3};
  return k;
}
// Unlike a reference, an all-blank entry (32 blanks) is empty here, because a blank denominator is
// accepted as well as "0000".
bool isEmpty(std::string_view entry) {
  const auto denominator = entry.substr(ParcelDenominator.offset, ParcelDenominator.width);
  return isBlank(entry.substr(0, ParcelDenominator.offset)) &&
         (denominator == "0000" || isBlank(denominator)) &&
         isBlank(entry.substr(ParcelDenominator.offset + ParcelDenominator.width));
}
}  // namespace commonpart

namespace notes {
std::span<const Field> fields() {
  // Continuation lives in the second type '9' record and overlaps FirstPart's bytes, so the list
  // mixes fields of two records.
  static constexpr Field k[] = {FirstPart, DeedsHead, Continuation};
  return k;
}
}  // namespace notes

namespace deed {
std::span<const Field> fields() {
  static constexpr Field k[] = {FirstUnit, LastUnit, Notary, SeatCode, SeatProvince,
                                Repertory, Kind, EffectiveDate, Volume, RegistrationDate};
  return k;
}
}  // namespace deed

namespace frontblock {
std::span<const Field> fields() {
  // The urban and land identifier fields overlap from byte 254. Which set applies depends on the
  // building's register status.
  static constexpr Field k[] = {RelatedParcel,   UrbanSection,    UrbanSheet,      UrbanParcel,
                                UrbanSubUnit,    LandSheet,       LandParcel,      LandSubUnit,
                                Attached1NPart1, Attached1NPart2, Attached2NPart1, Attached2NPart2,
                                AttachedPlans,   AttachedPlanPages};
  return k;
}
}  // namespace frontblock

}  // namespace engine::uf
