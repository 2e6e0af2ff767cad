/*
 * Lays out the building-form records as constant byte ranges. A Field gives a name, an offset and
 * a width; a SlotRun gives a name, an offset, an entry count and an entry width, so a run covers
 * count times width bytes. Each record has its own namespace, and most offer a fields() span of
 * their plain Fields; three also keep a kRuns array of their runs, and a record's full layout is
 * the two together. Whole-record offsets start at 17, while floorline and estimaterow give offsets
 * inside one entry. Where two layouts share bytes, another field of the same record
 * (CategoryGroup, Method) tells which one applies.
 */
#pragma once
// The building-form records (types 'B', 'H', 'L', 'M', 'O' and 'P'): the
// driver and the page counter touch only the frame and the continuation mark;
// every other field is read by the building-form printers. Runs of one-byte
// flags are SlotRuns of width 1, entry k for row k.

#include "engine/core/records/Record.h"
#include "engine/core/records/Reference.h"

namespace engine::records {

namespace buildingform {
// In the third record of an 'M' group: all blank when the group's further
// records are the 'O' records found after three more records.
inline constexpr Field ContinuationMark{"ContinuationMark", 18, 3};
}  // namespace buildingform

// The 'B' record: the building form 1NB part I, page 1 (sections A to E).
namespace building {
// The land and urban references are packed back to back: section 17–19, sheet 20–23, parcel 24–28,
// denominator 29–32, second parcel 33–37 and its denominator 38–41. The same six then repeat from
// 42 for the urban reference, ending at 66 just before BuiltYear.
inline constexpr Field LandSection{"landSection", 17, 3};
inline constexpr Field LandSheet{"landSheet", 20, 4};
// denominatorAfter(LandParcel1) gives 24 + 5 = 29 with width 4, the same bytes as
// LandDenominator1. In this record the denominators are also named as Fields of their own.
inline constexpr Field LandParcel1{"landParcel1", 24, 5};
inline constexpr Field LandDenominator1{"landDenominator1", 29, 4};
inline constexpr Field LandParcel2{"landParcel2", 33, 5};
inline constexpr Field LandDenominator2{"landDenominator2", 38, 4};
inline constexpr Field UrbanSection{"urbanSection", 42, 3};
inline constexpr Field UrbanSheet{"urbanSheet", 45, 4};
inline constexpr Field UrbanParcel1{"urbanParcel1", 49, 5};
inline constexpr Field UrbanDenominator1{"urbanDenominator1", 54, 4};
inline constexpr Field UrbanParcel2{"urbanParcel2", 58, 5};
inline constexpr Field UrbanDenominator2{"urbanDenominator2", 63, 4};
inline constexpr Field BuiltYear{"builtYear", 67, 4};
inline constexpr Field RenovatedYear{"renovatedYear", 71, 4};
inline constexpr Field Position{"position", 75, 1};  // '1' isolated, '2' adjoining, '3' terraced
inline constexpr Field InComplex{"inComplex", 76, 1};
// The counts from ComplexBuildings to GroupBUnits run without a gap from 77 to 101, with widths 4,
// 3, 2, 3, 2, 2, 3, 2, 2 and 2.
inline constexpr Field ComplexBuildings{"complexBuildings", 77, 4};
inline constexpr Field Dwellings{"dwellings", 81, 3};
inline constexpr Field Shops{"shops", 84, 2};
inline constexpr Field Storerooms{"storerooms", 86, 3};
inline constexpr Field Workshops{"workshops", 89, 2};
inline constexpr Field Offices{"offices", 91, 2};
inline constexpr Field ParkingPlaces{"parkingPlaces", 93, 3};
inline constexpr Field Garages{"garages", 96, 2};
inline constexpr Field SportsPremises{"sportsPremises", 98, 2};
inline constexpr Field GroupBUnits{"groupBUnits", 100, 2};
inline constexpr Field InnerCourtyard{"innerCourtyard", 102, 1};
inline constexpr Field Staircases{"staircases", 103, 3};
inline constexpr Field Access{"access", 106, 1};
// Three-byte floor counts: 107–115 above (count, minimum, maximum) and 116–124 below, in the same
// order.
inline constexpr Field FloorsAbove{"floorsAbove", 107, 3};
inline constexpr Field FloorsAboveMin{"floorsAboveMin", 110, 3};
inline constexpr Field FloorsAboveMax{"floorsAboveMax", 113, 3};
inline constexpr Field FloorsBelow{"floorsBelow", 116, 3};
inline constexpr Field FloorsBelowMin{"floorsBelowMin", 119, 3};
inline constexpr Field FloorsBelowMax{"floorsBelowMax", 122, 3};
// The picture's two integer digits and two decimals are split between AboveRatio and
// AboveRatioDecimals (127–128). BelowRatio at 129 and its decimals at 131 split the same way.
inline constexpr Field AboveRatio{"aboveRatio", 125, 2};  // 9(2)V99
inline constexpr Field AboveRatioDecimals{"aboveRatioDecimals", 127, 2};
inline constexpr Field BelowRatio{"belowRatio", 129, 2};
inline constexpr Field BelowRatioDecimals{"belowRatioDecimals", 131, 2};
// Four accessory pairs of two-byte values, above then below, fill 133–148 with no gap. Accessory
// n's above value starts at 133 + 4·(n − 1); for example, n = 3 gives 141.
inline constexpr Field Accessory1Above{"accessory1Above", 133, 2};
inline constexpr Field Accessory1Below{"accessory1Below", 135, 2};
inline constexpr Field Accessory2Above{"accessory2Above", 137, 2};
inline constexpr Field Accessory2Below{"accessory2Below", 139, 2};
inline constexpr Field Accessory3Above{"accessory3Above", 141, 2};
inline constexpr Field Accessory3Below{"accessory3Below", 143, 2};
inline constexpr Field Accessory4Above{"accessory4Above", 145, 2};
inline constexpr Field Accessory4Below{"accessory4Below", 147, 2};
inline constexpr Field CaretakerLodge{"caretakerLodge", 149, 1};
inline constexpr Field CaretakerFlat{"caretakerFlat", 150, 1};
// No field names bytes 151 to 156, after CaretakerFlat. From 157, MeetingRoom (4), EntranceHall
// (3), Portico, Laundry and CoveredPool (4 each) run on to OtherCoveredUse at 176–185.
inline constexpr Field MeetingRoom{"meetingRoom", 157, 4};
inline constexpr Field EntranceHall{"entranceHall", 161, 3};
inline constexpr Field Portico{"portico", 164, 4};
inline constexpr Field Laundry{"laundry", 168, 4};
inline constexpr Field CoveredPool{"coveredPool", 172, 4};
inline constexpr Field OtherCoveredUse{"otherCoveredUse", 176, 10};
// Bytes 186–192 are left unnamed. The open areas then take 4 bytes each from 193 to 216, and
// OtherOpenUse ends at 226, just before the façade runs.
inline constexpr Field Terrace{"terrace", 193, 4};
inline constexpr Field Courtyard{"courtyard", 197, 4};
inline constexpr Field GreenAreas{"greenAreas", 201, 4};
inline constexpr Field CarParking{"carParking", 205, 4};
inline constexpr Field TennisCourts{"tennisCourts", 209, 4};
inline constexpr Field OpenPool{"openPool", 213, 4};
inline constexpr Field OtherOpenUse{"otherOpenUse", 217, 10};
// Exposure flags of the four façades; façade 1 has no ninth row.
inline constexpr SlotRun Facade1{"facade1", 227, 8, 1};
// Façade 1's eight flags take 227–234, and byte 235, where a ninth would lie, is skipped. Façades
// 2 to 4 start at 236, 245 and 254, each 9 × 1 bytes. So row k of façade f (f ≥ 2) is byte 236 +
// 9·(f − 2) + k − 1; for example, façade 3 row 4 is 248.
inline constexpr SlotRun Facade2{"facade2", 236, 9, 1};
inline constexpr SlotRun Facade3{"facade3", 245, 9, 1};
inline constexpr SlotRun Facade4{"facade4", 254, 9, 1};
// Follows façade 4's last flag (262) directly and ends at 280.
inline constexpr Field OtherExposure{"otherExposure", 263, 18};
// Lists every plain Field of the 'B' record in offset order, and none of the façade runs, which
// kRuns holds. The array is static, so the returned span stays valid after the call.
inline std::span<const Field> fields() {
  static constexpr Field k[] = {LandSection,
                                LandSheet,
                                LandParcel1,
                                LandDenominator1,
                                LandParcel2,
                                LandDenominator2,
                                UrbanSection,
                                UrbanSheet,
                                UrbanParcel1,
                                UrbanDenominator1,
                                UrbanParcel2,
                                UrbanDenominator2,
                                BuiltYear,
                                RenovatedYear,
                                Position,
                                InComplex,
                                ComplexBuildings,
                                Dwellings,
                                Shops,
                                Storerooms,
                                Workshops,
                                Offices,
                                ParkingPlaces,
                                Garages,
                                SportsPremises,
                                GroupBUnits,
                                InnerCourtyard,
                                Staircases,
                                Access,
                                FloorsAbove,
                                FloorsAboveMin,
                                FloorsAboveMax,
                                FloorsBelow,
                                FloorsBelowMin,
                                FloorsBelowMax,
                                AboveRatio,
                                AboveRatioDecimals,
                                BelowRatio,
                                BelowRatioDecimals,
                                Accessory1Above,
                                Accessory1Below,
                                Accessory2Above,
                                Accessory2Below,
                                Accessory3Above,
                                Accessory3Below,
                                Accessory4Above,
                                Accessory4Below,
                                CaretakerLodge,
                                CaretakerFlat,
                                MeetingRoom,
                                EntranceHall,
                                Portico,
                                Laundry,
                                CoveredPool,
                                OtherCoveredUse,
                                Terrace,
                                Courtyard,
                                GreenAreas,
                                CarParking,
                                TennisCourts,
                                OpenPool,
                                OtherOpenUse,
                                OtherExposure};
  return k;
}
// The façades in order 1 to 4, so kRuns[f − 1] is façade f; the initialiser sets the element
// count.
inline constexpr SlotRun kRuns[] = {Facade1, Facade2, Facade3, Facade4};
}  // namespace building

// The record after the 'B' record, whatever its type: page 2 (sections F to M).
namespace buildingcontinued {
// Sections F to H alternate runs with 15-byte "other" texts: Structure 17–21, then OtherStructure
// 22–36, Roof 37–39, Infill 40–44, then OtherInfill 45–59.
inline constexpr SlotRun Structure{"structure", 17, 5, 1};  // row 5: other
inline constexpr Field OtherStructure{"otherStructure", 22, 15};
inline constexpr SlotRun Roof{"roof", 37, 3, 1};
inline constexpr SlotRun Infill{"infill", 40, 5, 1};  // row 5: other
inline constexpr Field OtherInfill{"otherInfill", 45, 15};
inline constexpr SlotRun Services{"services", 60, 15, 1};  // rows 12 lift, 14 other, 15 alternative energy
// Byte 71 is Services entry 12 (60 + 12 − 1), so Lift reads the same flag as that entry. Lifts
// follows the run's end at 75–76.
inline constexpr Field Lift{"lift", 71, 1};
inline constexpr Field Lifts{"lifts", 75, 2};
inline constexpr Field OtherService{"otherService", 77, 15};
inline constexpr Field AlternativeEnergy{"alternativeEnergy", 92, 15};
// The main and the other choice are paired runs of equal length, set back to back: exterior
// 107–114 and 115–122, doors 138–140 and 141–143. Each pair is followed by its 15-byte text
// (123–137 and 144–158).
inline constexpr SlotRun ExteriorMain{"exteriorMain", 107, 8, 1};
inline constexpr SlotRun ExteriorOther{"exteriorOther", 115, 8, 1};
inline constexpr Field OtherExterior{"otherExterior", 123, 15};
inline constexpr SlotRun DoorsMain{"doorsMain", 138, 3, 1};
inline constexpr SlotRun DoorsOther{"doorsOther", 141, 3, 1};
inline constexpr Field OtherDoors{"otherDoors", 144, 15};
inline constexpr Field Ornamental{"ornamental", 159, 20};
// Hall and stairs share a row layout: floors 179–184 and 185–190 (six rows each), walls 206–212
// and 213–219 (seven rows each). Each pair is followed by a 15-byte text.
inline constexpr SlotRun HallFloor{"hallFloor", 179, 6, 1};
inline constexpr SlotRun StairsFloor{"stairsFloor", 185, 6, 1};
inline constexpr Field OtherFloor{"otherFloor", 191, 15};
inline constexpr SlotRun HallWalls{"hallWalls", 206, 7, 1};
inline constexpr SlotRun StairsWalls{"stairsWalls", 213, 7, 1};
inline constexpr Field OtherWalls{"otherWalls", 220, 15};
inline constexpr SlotRun Fences{"fences", 235, 5, 1};  // row 5: other
inline constexpr Field OtherFence{"otherFence", 240, 15};
// Byte 255, between the end of OtherFence and Constraint, belongs to no field.
inline constexpr Field Constraint{"constraint", 256, 1};  // '0' no, '1' yes
inline constexpr Field ConstraintKind{"constraintKind", 257, 20};
// Lists only the texts and the lift, lift-count and constraint bytes. The flag rows come through
// kRuns, and Lift repeats one of those flags.
inline std::span<const Field> fields() {
  static constexpr Field k[] = {OtherStructure,    OtherInfill,   Lift,       Lifts,         OtherService,
                                AlternativeEnergy, OtherExterior, OtherDoors, Ornamental,    OtherFloor,
                                OtherWalls,        OtherFence,    Constraint, ConstraintKind};
  return k;
}
// Thirteen runs in record order, from Structure at 17 to Fences, which ends at 239.
inline constexpr SlotRun kRuns[] = {Structure,     Roof,        Infill,     Services,  ExteriorMain,
                                    ExteriorOther, DoorsMain,   DoorsOther, HallFloor, StairsFloor,
                                    HallWalls,     StairsWalls, Fences};
}  // namespace buildingcontinued

// The 'H' record: the unit declaration form (1NB part II), page 1 and the
// flooring of page 2.
namespace unitform {
// Four cadastral references laid out as the entries of a type '4' record.
inline constexpr SlotRun References{"references", 17, 4, 20};
// Four references of 20 bytes fill 17 to 96, so BuiltYear starts at 17 + 4 × 20 = 97. Reference n
// starts at 17 + 20·(n − 1).
inline constexpr Field BuiltYear{"builtYear", 97, 4};
inline constexpr Field RenovatedYear{"renovatedYear", 101, 4};
// Sits at 246, past both section C layouts, so it can be read without knowing which layout the
// bytes from 105 hold.
inline constexpr Field CategoryGroup{"categoryGroup", 246, 1};  // 'C': section C laid out for group C
// Section C for groups A and B.
inline constexpr Field UnitKind{"unitKind", 105, 1};
// The A and B layout pairs each count with its surface: rooms 106–110 and 111–115, baths 116–117
// and 118–122, corridors 123–124 and 125–129. GrossSurface follows at 130.
inline constexpr Field MainRooms{"mainRooms", 106, 5};
inline constexpr Field MainRoomsSurface{"mainRoomsSurface", 111, 5};
inline constexpr Field Baths{"baths", 116, 2};
inline constexpr Field BathsSurface{"bathsSurface", 118, 5};
inline constexpr Field Corridors{"corridors", 123, 2};
inline constexpr Field CorridorsSurface{"corridorsSurface", 125, 5};
inline constexpr Field GrossSurface{"grossSurface", 130, 5};
inline constexpr Field IndirectAccessories{"indirectAccessories", 135, 4};
inline constexpr Field IndirectSurface{"indirectSurface", 139, 5};
inline constexpr Field Dependencies1{"dependencies1", 144, 5};
inline constexpr Field Dependencies2{"dependencies2", 149, 5};
inline constexpr Field Uncovered{"uncovered", 154, 5};
inline constexpr Field OtherUncovered{"otherUncovered", 159, 15};
inline constexpr Field OtherUncoveredSurface{"otherUncoveredSurface", 174, 5};
// In this layout, bytes 179–184 after OtherUncoveredSurface are named by no field.
inline constexpr Field ParkingPlaces{"parkingPlaces", 185, 4};
inline constexpr Field AverageHeight{"averageHeight", 189, 3};
inline constexpr Field LowSurface{"lowSurface", 192, 5};
// Floors and volumes pair up: above 201–202 with 203–208, below 209–210 with 211–216. Bytes
// 197–200 are left unnamed.
inline constexpr Field FloorsAbove{"floorsAbove", 201, 2};
inline constexpr Field FloorsAboveVolume{"floorsAboveVolume", 203, 6};
inline constexpr Field FloorsBelow{"floorsBelow", 209, 2};
inline constexpr Field FloorsBelowVolume{"floorsBelowVolume", 211, 6};
// Section C for group C: floor lines of 13 (floor, gross and useful surface).
inline constexpr Field MainPremises{"mainPremises", 105, 13};
// Each floor line is 13 bytes, read through floorline. MainPremises covers 105–117, DirectPremises
// 131–143, and the two indirect lines run back to back over 157–182. For example, the main line's
// useful surface is 105 + 8 = 113 to 117.
inline constexpr Field DirectPremises{"directPremises", 131, 13};
inline constexpr Field IndirectPremises1{"indirectPremises1", 157, 13};
inline constexpr Field IndirectPremises2{"indirectPremises2", 170, 13};
inline constexpr Field GroupCDependencies1{"groupCDependencies1", 183, 5};
inline constexpr Field GroupCDependencies2{"groupCDependencies2", 188, 5};
// GroupCUncovered (213–217) overlaps the A and B layout's FloorsBelowVolume (211–216), so a value
// read here belongs to whichever layout CategoryGroup names. Bytes 193–212 are unnamed in this
// layout.
inline constexpr Field GroupCUncovered{"groupCUncovered", 213, 5};
inline constexpr Field GroupCParkingPlaces{"groupCParkingPlaces", 218, 4};
inline constexpr Field VehicleAccess{"vehicleAccess", 228, 1};  // '1' yes, '0' no
inline constexpr Field GroupCAverageHeight{"groupCAverageHeight", 230, 3};
inline constexpr Field GroupCLowSurface{"groupCLowSurface", 233, 5};
// Section D: equipment flags, then the lifts' own.
inline constexpr SlotRun Equipment{"equipment", 249, 7, 1};
// Equipment's seven flags take 249–255. The two lift flags follow at 256 and 257,
// LiftInstallations at 258–260 and OtherEquipment at 261–275.
inline constexpr Field ServiceLift{"serviceLift", 256, 1};
inline constexpr Field GoodsLift{"goodsLift", 257, 1};
inline constexpr Field LiftInstallations{"liftInstallations", 258, 3};
inline constexpr Field OtherEquipment{"otherEquipment", 261, 15};
// Flooring flags by column (rooms, kitchen or bath, other accessories) of seven rows.
inline constexpr SlotRun Flooring{"flooring", 295, 21, 1};
// The flooring run is 3 columns × 7 rows = 21 one-byte flags at 295–315, and its text follows at
// 316–330. Bytes 276–294 are left unnamed.
inline constexpr Field OtherFlooring{"otherFlooring", 316, 15};
// Lists both section C layouts, so its entries from UnitKind on overlap in bytes 105 to 237. The
// References, Equipment and Flooring runs are left to kRuns.
inline std::span<const Field> fields() {
  static constexpr Field k[] = {BuiltYear,
                                RenovatedYear,
                                CategoryGroup,
                                UnitKind,
                                MainRooms,
                                MainRoomsSurface,
                                Baths,
                                BathsSurface,
                                Corridors,
                                CorridorsSurface,
                                GrossSurface,
                                IndirectAccessories,
                                IndirectSurface,
                                Dependencies1,
                                Dependencies2,
                                Uncovered,
                                OtherUncovered,
                                OtherUncoveredSurface,
                                ParkingPlaces,
                                AverageHeight,
                                LowSurface,
                                FloorsAbove,
                                FloorsAboveVolume,
                                FloorsBelow,
                                FloorsBelowVolume,
                                MainPremises,
                                DirectPremises,
                                IndirectPremises1,
                                IndirectPremises2,
                                GroupCDependencies1,
                                GroupCDependencies2,
                                GroupCUncovered,
                                GroupCParkingPlaces,
                                VehicleAccess,
                                GroupCAverageHeight,
                                GroupCLowSurface,
                                ServiceLift,
                                GoodsLift,
                                LiftInstallations,
                                OtherEquipment,
                                OtherFlooring};
  return k;
}
// Three runs in record order. References has entries 20 bytes wide; Equipment and Flooring have
// one-byte flags.
inline constexpr SlotRun kRuns[] = {References, Equipment, Flooring};
}  // namespace unitform

namespace floorline {  // inside a group C floor line
// Offsets here are relative to the start of a 13-byte floor line, not to the record: floor 0–2,
// gross 3–7 and useful 8–12, which fill the line exactly.
inline constexpr Field Floor{"floor", 0, 3};
inline constexpr Field Gross{"gross", 3, 5};
inline constexpr Field Useful{"useful", 8, 5};
}  // namespace floorline

// The record after the 'H' record, whatever its type: doors and designated use.
namespace unitcontinued {
// Doors (44–51) leads straight into OtherDoors (52–66). This namespace has no kRuns, so Doors
// appears in neither fields() nor a run array.
inline constexpr SlotRun Doors{"doors", 44, 8, 1};  // entrance doors 1-4, inner doors 5-8
inline constexpr Field OtherDoors{"otherDoors", 52, 15};
// Fifty bytes, 198–247. No field here names bytes 67 to 197.
inline constexpr Field DesignatedUse{"designatedUse", 198, 50};
inline std::span<const Field> fields() {
  static constexpr Field k[] = {OtherDoors, DesignatedUse};
  return k;
}
}  // namespace unitcontinued

// The 'L' records after them: the observations in two parts.
namespace unitnotes {
// 300 bytes from 17 to 316, taken whole as one Field.
inline constexpr Field Observations{"observations", 17, 300};
}  // namespace unitnotes

// The 'M' record: the company's site of the building form 2NB part I, page 1.
namespace companysite {
// The land reference bytes match the 'B' record, but the denominators are left unnamed.
// LandParcel1's is denominatorAfter(LandParcel1), at 29–32, and LandParcel2's is at 38–41.
inline constexpr Field LandSection{"landSection", 17, 3};
inline constexpr Field LandSheet{"landSheet", 20, 4};
inline constexpr Field LandParcel1{"landParcel1", 24, 5};  // denominator (4) after it
inline constexpr Field LandParcel2{"landParcel2", 33, 5};
inline constexpr Field UrbanSection{"urbanSection", 42, 3};
inline constexpr Field UrbanSheet{"urbanSheet", 45, 4};
// denominatorAfter(UrbanParcel) gives 49 + 5 = 54 with width 4, ending at 57 just before
// UrbanSubUnit at 58. The urban reference here holds one parcel, where the 'B' record holds two.
inline constexpr Field UrbanParcel{"urbanParcel", 49, 5};
inline constexpr Field UrbanSubUnit{"urbanSubUnit", 58, 4};
inline constexpr Field BuiltYear{"builtYear", 62, 4};
inline constexpr Field RenovatedYear{"renovatedYear", 66, 4};
inline constexpr Field Company{"company", 70, 60};
inline constexpr Field Buildings{"buildings", 130, 2};
inline constexpr Field OrdinaryUnits{"ordinaryUnits", 132, 3};
// Transport links alternate one-byte marks with two-byte distances: motorway at 136 with km at
// 137–138 and the exit at 139, then main roads at 140 with km at 141–142.
inline constexpr Field RailwaySiding{"railwaySiding", 135, 1};
inline constexpr Field Motorway{"motorway", 136, 1};
inline constexpr Field MotorwayKm{"motorwayKm", 137, 2};
inline constexpr Field MotorwayExit{"motorwayExit", 139, 1};
inline constexpr Field MainRoads{"mainRoads", 140, 1};
inline constexpr Field MainRoadsKm{"mainRoadsKm", 141, 2};
inline constexpr Field SeaPort{"seaPort", 143, 1};
inline constexpr Field Airport{"airport", 144, 1};
inline constexpr Field OtherLinks{"otherLinks", 145, 40};
// One-byte marks, some with a detail after them: weighbridge 185 with tonnes 186–188, purification
// 189 with own 190 and shared 191, then single marks from 192 to 196 and IntrusionMeans at
// 197–211.
inline constexpr Field Weighbridge{"weighbridge", 185, 1};
inline constexpr Field WeighbridgeTonnes{"weighbridgeTonnes", 186, 3};
inline constexpr Field Purification{"purification", 189, 1};
inline constexpr Field OwnPurification{"ownPurification", 190, 1};
inline constexpr Field SharedPurification{"sharedPurification", 191, 1};
inline constexpr Field FumeAbatement{"fumeAbatement", 192, 1};
inline constexpr Field FireProtection{"fireProtection", 193, 1};
inline constexpr Field EmergencyExits{"emergencyExits", 194, 1};
inline constexpr Field EmergencyStairs{"emergencyStairs", 195, 1};
inline constexpr Field IntrusionProtection{"intrusionProtection", 196, 1};
inline constexpr Field IntrusionMeans{"intrusionMeans", 197, 15};
// Three long texts fill 212 to 330: OtherPlants and YardPaving take 40 bytes each, and
// CarParkPaving takes one byte fewer.
inline constexpr Field OtherPlants{"otherPlants", 212, 40};
inline constexpr Field YardPaving{"yardPaving", 252, 40};
inline constexpr Field CarParkPaving{"carParkPaving", 292, 39};
// Every Field of the 'M' record, in offset order. The parcel denominators are not among them;
// denominatorAfter derives them instead.
inline std::span<const Field> fields() {
  static constexpr Field k[] = {
      LandSection,     LandSheet,           LandParcel1,    LandParcel2,       UrbanSection,
      UrbanSheet,      UrbanParcel,         UrbanSubUnit,   BuiltYear,         RenovatedYear,
      Company,         Buildings,           OrdinaryUnits,  RailwaySiding,     Motorway,
      MotorwayKm,      MotorwayExit,        MainRoads,      MainRoadsKm,       SeaPort,
      Airport,         OtherLinks,          Weighbridge,    WeighbridgeTonnes, Purification,
      OwnPurification, SharedPurification,  FumeAbatement,  FireProtection,    EmergencyExits,
      EmergencyStairs, IntrusionProtection, IntrusionMeans, OtherPlants,       YardPaving,
      CarParkPaving};
  return k;
}
}  // namespace companysite

// The parcel denominator (4) that follows a parcel number.
inline constexpr Field denominatorAfter(const Field& number) {
  // Starts at the byte right after the number's last one, with the width fixed at 4 whatever the
  // number's width. For buildingbody's Parcel1 (44, 5), that gives 49–52, ending just before
  // SubUnit1 at 53.
  return {"denominator", number.offset + number.width, 4};
}

// The record after the 'M' record: the rest of the site and the estimate's values.
namespace companysitedetail {
// Five texts fill 17 to 200 with no gap: GreenAreas (40), FenceHeight (4), FenceMaterial (60),
// then GuardedAccess and OtherArrangements (40 each).
inline constexpr Field GreenAreas{"greenAreas", 17, 40};
inline constexpr Field FenceHeight{"fenceHeight", 57, 4};
inline constexpr Field FenceMaterial{"fenceMaterial", 61, 60};
inline constexpr Field GuardedAccess{"guardedAccess", 121, 40};
inline constexpr Field OtherArrangements{"otherArrangements", 161, 40};
// Six-byte areas run from 201 to 236. CarParkPlaces breaks the run with 3 bytes at 237–239, then
// GreenArea takes 240–245 and Volume 246–251.
inline constexpr Field GrossArea{"grossArea", 201, 6};
inline constexpr Field CoveredArea{"coveredArea", 207, 6};
inline constexpr Field Canopies{"canopies", 213, 6};
inline constexpr Field StorageArea{"storageArea", 219, 6};
inline constexpr Field ManoeuvringArea{"manoeuvringArea", 225, 6};
inline constexpr Field CarParkArea{"carParkArea", 231, 6};
inline constexpr Field CarParkPlaces{"carParkPlaces", 237, 3};
// A different field from GreenAreas at 17: that one is a 40-byte text, and this is a 6-byte value.
inline constexpr Field GreenArea{"greenArea", 240, 6};
inline constexpr Field Volume{"volume", 246, 6};
inline constexpr Field Figure{"figure", 252, 4};
// Bytes 256–273 after Figure belong to no field. In these pictures V marks an implied decimal
// point that takes no byte, so 9(8)V9 is 8 + 1 = 9 bytes and 9V9(4) is 1 + 4 = 5, matching the
// widths.
inline constexpr Field OverallValue{"overallValue", 274, 9};  // 9(8)V9, thousands of euro
inline constexpr Field YieldRate{"yieldRate", 283, 5};        // 9V9(4)
inline constexpr Field ProposedRent{"proposedRent", 288, 9};  // 9(8)V9
// 11 + 2 = 13 bytes, ending the record's named bytes at 309.
inline constexpr Field RoundedRent{"roundedRent", 297, 13};   // 9(11)V99
inline std::span<const Field> fields() {
  static constexpr Field k[] = {GreenAreas,   FenceHeight,   FenceMaterial, GuardedAccess, OtherArrangements,
                                GrossArea,    CoveredArea,   Canopies,      StorageArea,   ManoeuvringArea,
                                CarParkArea,  CarParkPlaces, GreenArea,     Volume,        Figure,
                                OverallValue, YieldRate,     ProposedRent,  RoundedRent};
  return k;
}
}  // namespace companysitedetail

// The three estimate records after them ('O').
namespace estimate {
// Method chooses how the bytes from 18 are read: as Rows, six entries of 52 (18–329), or as Text,
// 300 bytes (18–317). The two overlap.
inline constexpr Field Method{"method", 17, 1};  // '0' table rows, '1' text
// 6 × 52 = 312 bytes, so RowsArea spans the same bytes as the whole run. Row n starts at 18 +
// 52·(n − 1); for example, row 3 starts at 122.
inline constexpr SlotRun Rows{"rows", 18, 6, 52};
inline constexpr Field Text{"text", 18, 300};
inline constexpr Field RowsArea{"rowsArea", 18, 312};  // the first record's blank test
// Rows is not listed, and this namespace has no kRuns. RowsArea covers the run's bytes as one
// Field.
inline std::span<const Field> fields() {
  static constexpr Field k[] = {Method, Text, RowsArea};
  return k;
}
}  // namespace estimate

namespace estimaterow {
// Offsets are relative to one 52-byte Rows entry: 3 + 8 + 20 + 6 + 7 + 8 = 52, so the six fields
// fill an entry exactly. For example, row 2's TotalValue is at record byte 18 + 52 + 44 = 114.
inline constexpr Field Area{"area", 0, 3};
inline constexpr Field Type{"type", 3, 8};
inline constexpr Field Use{"use", 11, 20};
inline constexpr Field Size{"size", 31, 6};
inline constexpr Field UnitValue{"unitValue", 37, 7};  // 9(5)V99
inline constexpr Field TotalValue{"totalValue", 44, 8};
}  // namespace estimaterow

// The 'P' record: a building body of the building form 2NB part II.
namespace buildingbody {
// The plan reference (17–21) and numbers (22–36) come first. Two cadastral references of the same
// shape follow, each with section, sheet, parcel, an unnamed four-byte denominator and sub-unit:
// the first from 37 to 56, the second from 57 to 76.
inline constexpr Field PlanReference{"planReference", 17, 5};
inline constexpr Field PlanNumbers{"planNumbers", 22, 15};
inline constexpr Field Section1{"section1", 37, 3};
inline constexpr Field Sheet1{"sheet1", 40, 4};
inline constexpr Field Parcel1{"parcel1", 44, 5};  // denominator (4) after it
inline constexpr Field SubUnit1{"subUnit1", 53, 4};
inline constexpr Field Section2{"section2", 57, 3};
inline constexpr Field Sheet2{"sheet2", 60, 4};
inline constexpr Field Parcel2{"parcel2", 64, 5};
inline constexpr Field SubUnit2{"subUnit2", 73, 4};
inline constexpr Field PrincipalUse{"principalUse", 77, 30};
inline constexpr Field BuiltYear{"builtYear", 107, 4};
inline constexpr Field RenovatedYear{"renovatedYear", 111, 4};
// Five one-byte structure marks (115–119) come before a 20-byte text, then eight roof marks
// (140–147) before a 30-byte one. Unlike buildingcontinued, where such flags form SlotRuns, these
// are named Fields.
inline constexpr Field MasonryStructure{"masonryStructure", 115, 1};
inline constexpr Field ConcreteStructure{"concreteStructure", 116, 1};
inline constexpr Field IronStructure{"ironStructure", 117, 1};
inline constexpr Field LightPrefabricated{"lightPrefabricated", 118, 1};
inline constexpr Field HeavyPrefabricated{"heavyPrefabricated", 119, 1};
inline constexpr Field OtherStructure{"otherStructure", 120, 20};
inline constexpr Field PitchedRoof{"pitchedRoof", 140, 1};
inline constexpr Field FlatRoof{"flatRoof", 141, 1};
inline constexpr Field ShedRoof{"shedRoof", 142, 1};
inline constexpr Field VaultedRoof{"vaultedRoof", 143, 1};
inline constexpr Field IronRoof{"ironRoof", 144, 1};
inline constexpr Field ConcreteRoof{"concreteRoof", 145, 1};
inline constexpr Field BrickRoof{"brickRoof", 146, 1};
inline constexpr Field WoodRoof{"woodRoof", 147, 1};
inline constexpr Field OtherRoof{"otherRoof", 148, 30};
// Six 20-byte texts run from 178 to 297, then eight four-byte areas from 298 to 329.
inline constexpr Field Floors{"floors", 178, 20};
inline constexpr Field InfillWalls{"infillWalls", 198, 20};
inline constexpr Field Openings{"openings", 218, 20};
inline constexpr Field Flooring{"flooring", 238, 20};
inline constexpr Field OuterFinish{"outerFinish", 258, 20};
inline constexpr Field SanitaryServices{"sanitaryServices", 278, 20};
inline constexpr Field ShelterArea{"shelterArea", 298, 4};
inline constexpr Field FirstAidArea{"firstAidArea", 302, 4};
inline constexpr Field TechnicalArea{"technicalArea", 306, 4};
inline constexpr Field OfficesArea{"officesArea", 310, 4};
inline constexpr Field CanteenArea{"canteenArea", 314, 4};
inline constexpr Field MeetingArea{"meetingArea", 318, 4};
inline constexpr Field CaretakerArea{"caretakerArea", 322, 4};
inline constexpr Field OtherRoomsArea{"otherRoomsArea", 326, 4};
// Lists the record's Fields in offset order. The two denominators are not listed; denominatorAfter
// derives them from Parcel1 and Parcel2.
inline std::span<const Field> fields() {
  static constexpr Field k[] = {PlanReference,
                                PlanNumbers,
                                Section1,
                                Sheet1,
                                Parcel1,
                                SubUnit1,
                                Section2,
                                Sheet2,
                                Parcel2,
                                SubUnit2,
                                PrincipalUse,
                                BuiltYear,
                                RenovatedYear,
                                MasonryStructure,
                                ConcreteStructure,
                                IronStructure,
                                LightPrefabricated,
                                HeavyPrefabricated,
                                OtherStructure,
                                PitchedRoof,
                                FlatRoof,
                                ShedRoof,
                                VaultedRoof,
                                IronRoof,
                                ConcreteRoof,
                                BrickRoof,
                                WoodRoof,
                                OtherRoof,
                                Floors,
                                InfillWalls,
                                Openings,
                                Flooring,
                                OuterFinish,
                                SanitaryServices,
                                ShelterArea,
                                FirstAidArea,
                                TechnicalArea,
                                OfficesArea,
                                CanteenArea,
                                MeetingArea,
                                CaretakerArea,
                                OtherRoomsArea};
  return k;
}
}  // namespace buildingbody

// The two records after the 'P' record: the body's metrics and notes, and its installations.
namespace buildingbodymetrics {
// Values are packed from 17 to 40 (3, 2, 6, 6 and 7 bytes), then 250 bytes of notes run to 290.
inline constexpr Field StoreysAbove{"storeysAbove", 17, 3};
inline constexpr Field StoreysBelow{"storeysBelow", 20, 2};
inline constexpr Field CoveredArea{"coveredArea", 22, 6};
inline constexpr Field GrossArea{"grossArea", 28, 6};
inline constexpr Field Volume{"volume", 34, 7};
inline constexpr Field Notes{"notes", 41, 250};
inline std::span<const Field> fields() {
  static constexpr Field k[] = {StoreysAbove, StoreysBelow, CoveredArea, GrossArea, Volume, Notes};
  return k;
}
}  // namespace buildingbodymetrics

namespace buildingbodyinstallations {
// One 300-byte text from 17 to 316. Like unitnotes, this namespace has no fields() span.
inline constexpr Field Installations{"installations", 17, 300};
}  // namespace buildingbodyinstallations

}  // namespace engine::records
