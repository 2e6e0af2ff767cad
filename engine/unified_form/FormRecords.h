#pragma once
// Field layouts of the unified form's records (types '2' to '9' and the parts of
// the header and technician records that the form prints), as (name, offset,
// width) tables, with the rules that tell an empty slot of a repeated entry.
// Offsets count from 0 in the 350-byte record; a field read past the end of a
// short record reads as blanks.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "engine/runtime/Field.h"

namespace engine::uf {

using Field = rt::FieldDef;
using rt::fieldOf;
using rt::isBlank;

// A run of equal entries inside a record: entry k (from 1) starts at
// first + width * (k - 1).
struct SlotRun {
  std::string_view name;
  std::size_t first;
  std::size_t count;
  std::size_t width;
};

// The bytes of entry k (1-based) of a run; blanks where the record is too short.
std::string entryOf(std::string_view record, SlotRun run, std::size_t k);

namespace holder {  // type '2'
inline constexpr Field Number{"number", 8, 3};
inline constexpr Field CompanyName{"companyName", 24, 90};
inline constexpr Field Surname{"surname", 24, 50};
inline constexpr Field FirstName{"firstName", 74, 50};
inline constexpr Field Place{"place", 124, 25};
inline constexpr Field Province{"province", 149, 2};
inline constexpr Field BirthDate{"birthDate", 151, 8};
inline constexpr Field Sex{"sex", 159, 1};
inline constexpr Field FiscalCode{"fiscalCode", 160, 16};
inline constexpr Field CompanyFiscalCode{"companyFiscalCode", 165, 11};
inline constexpr Field Regime{"regime", 178, 1};
inline constexpr Field ReferredHolder{"referredHolder", 179, 3};
inline constexpr Field TitleText{"titleText", 182, 50};
inline constexpr Field ShareNumerator{"shareNumerator", 232, 9};
inline constexpr Field ShareDenominator{"shareDenominator", 241, 6};
inline constexpr Field RightCode{"rightCode", 249, 3};
std::span<const Field> fields();
}  // namespace holder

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
std::span<const Field> fields();
}  // namespace unit

namespace reference {  // entries of type '4'
inline constexpr SlotRun Entries{"references", 17, 10, 20};
inline constexpr Field Section{"section", 0, 3};
inline constexpr Field Sheet{"sheet", 3, 4};
inline constexpr Field Parcel{"parcel", 7, 9};
inline constexpr Field ParcelNumber{"parcelNumber", 7, 5};
inline constexpr Field ParcelDenominator{"parcelDenominator", 12, 4};
inline constexpr Field SubUnit{"subUnit", 16, 4};
std::span<const Field> fields();
// Blank throughout except a denominator "0000"; an all-blank entry still counts.
bool isEmpty(std::string_view entry);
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
std::span<const Field> fields();
bool isEmpty(std::string_view entry);  // as for a reference
}  // namespace utility

namespace address {  // entries of type '6'
inline constexpr SlotRun Entries{"addresses", 17, 3, 68};
inline constexpr Field Address{"address", 0, 50};
inline constexpr Field Civic1{"civic1", 50, 6};
inline constexpr Field Civic2{"civic2", 56, 6};
inline constexpr Field Civic3{"civic3", 62, 6};
std::span<const Field> fields();
bool isEmpty(std::string_view entry);  // all blank; ends the record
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
std::span<const Field> fields();
// Blank except a denominator of "0000" or blanks; ends the section.
bool isEmpty(std::string_view entry);
}  // namespace commonpart

namespace notes {  // type '9'
inline constexpr Field FirstPart{"notes", 17, 68};
inline constexpr Field DeedsHead{"deedsHead", 85, 3};
inline constexpr SlotRun Deeds{"deeds", 85, 3, 59};
inline constexpr Field Continuation{"notesContinued", 17, 315};  // second '9'
std::span<const Field> fields();
}  // namespace notes

namespace deed {  // entries of the first type '9'
inline constexpr Field FirstUnit{"firstUnit", 0, 3};
inline constexpr Field LastUnit{"lastUnit", 3, 3};
inline constexpr Field Notary{"notary", 6, 20};
inline constexpr Field SeatCode{"seatCode", 26, 4};
inline constexpr Field SeatProvince{"seatProvince", 30, 2};
inline constexpr Field Repertory{"repertory", 32, 6};
inline constexpr Field Kind{"kind", 38, 3};
inline constexpr Field EffectiveDate{"effectiveDate", 41, 6};
inline constexpr Field Volume{"volume", 47, 6};
inline constexpr Field RegistrationDate{"registrationDate", 53, 6};
std::span<const Field> fields();
inline bool endsList(std::string_view entry) { return entry.substr(0, 3) == "000"; }
}  // namespace deed

// Header fields the front block reads beyond the common header layout: the
// related building's parcel pair and the existing identifier, laid out by the
// building's register status.
namespace frontblock {
inline constexpr Field RelatedParcel{"relatedParcel", 239, 9};
inline constexpr Field UrbanSection{"urbanSection", 254, 3};
inline constexpr Field UrbanSheet{"urbanSheet", 257, 4};
inline constexpr Field UrbanParcel{"urbanParcel", 261, 9};
inline constexpr Field UrbanSubUnit{"urbanSubUnit", 270, 4};
inline constexpr Field LandSheet{"landSheet", 254, 5};
inline constexpr Field LandParcel{"landParcel", 259, 9};
inline constexpr Field LandSubUnit{"landSubUnit", 268, 4};
inline constexpr Field Attached1NPart1{"attached1NPart1", 103, 4};
inline constexpr Field Attached1NPart2{"attached1NPart2", 107, 4};
inline constexpr Field Attached2NPart1{"attached2NPart1", 111, 4};
inline constexpr Field Attached2NPart2{"attached2NPart2", 115, 4};
inline constexpr Field AttachedPlans{"attachedPlans", 119, 4};
inline constexpr Field AttachedPlanPages{"attachedPlanPages", 123, 4};
inline constexpr std::size_t RelatedOnCourtyard = 71;  // flags, '0' when not set
inline constexpr std::size_t RelatedRaised = 72;
inline constexpr std::size_t RelatedOther = 74;
std::span<const Field> fields();
}  // namespace frontblock

}  // namespace engine::uf
