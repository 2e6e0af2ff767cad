#pragma once
// The building-form records (types 'B', 'H', 'L', 'M', 'O' and 'P'): the
// driver and the page counter touch only the frame and the continuation mark;
// every other field is read by the building-form printers. Runs of one-byte
// flags are SlotRuns of width 1, entry k for row k.

#include "engine/core/records/Record.h"

namespace engine::records {

namespace buildingform {
// In the third record of an 'M' group: all blank when the group's further
// records are the 'O' records found after three more records.
inline constexpr Field ContinuationMark{"ContinuationMark", 18, 3};
}  // namespace buildingform

// The 'B' record: the building form 1NB part I, page 1 (sections A to E).
namespace building {
inline constexpr Field LandSection{"landSection", 17, 3};
inline constexpr Field LandSheet{"landSheet", 20, 4};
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
inline constexpr Field FloorsAbove{"floorsAbove", 107, 3};
inline constexpr Field FloorsAboveMin{"floorsAboveMin", 110, 3};
inline constexpr Field FloorsAboveMax{"floorsAboveMax", 113, 3};
inline constexpr Field FloorsBelow{"floorsBelow", 116, 3};
inline constexpr Field FloorsBelowMin{"floorsBelowMin", 119, 3};
inline constexpr Field FloorsBelowMax{"floorsBelowMax", 122, 3};
inline constexpr Field AboveRatio{"aboveRatio", 125, 2};  // 9(2)V99
inline constexpr Field AboveRatioDecimals{"aboveRatioDecimals", 127, 2};
inline constexpr Field BelowRatio{"belowRatio", 129, 2};
inline constexpr Field BelowRatioDecimals{"belowRatioDecimals", 131, 2};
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
inline constexpr Field MeetingRoom{"meetingRoom", 157, 4};
inline constexpr Field EntranceHall{"entranceHall", 161, 3};
inline constexpr Field Portico{"portico", 164, 4};
inline constexpr Field Laundry{"laundry", 168, 4};
inline constexpr Field CoveredPool{"coveredPool", 172, 4};
inline constexpr Field OtherCoveredUse{"otherCoveredUse", 176, 10};
inline constexpr Field Terrace{"terrace", 193, 4};
inline constexpr Field Courtyard{"courtyard", 197, 4};
inline constexpr Field GreenAreas{"greenAreas", 201, 4};
inline constexpr Field CarParking{"carParking", 205, 4};
inline constexpr Field TennisCourts{"tennisCourts", 209, 4};
inline constexpr Field OpenPool{"openPool", 213, 4};
inline constexpr Field OtherOpenUse{"otherOpenUse", 217, 10};
// Exposure flags of the four façades; façade 1 has no ninth row.
inline constexpr SlotRun Facade1{"facade1", 227, 8, 1};
inline constexpr SlotRun Facade2{"facade2", 236, 9, 1};
inline constexpr SlotRun Facade3{"facade3", 245, 9, 1};
inline constexpr SlotRun Facade4{"facade4", 254, 9, 1};
inline constexpr Field OtherExposure{"otherExposure", 263, 18};
inline std::span<const Field> fields() {
  static constexpr Field k[] = {
      LandSection,      LandSheet,       LandParcel1,     LandDenominator1, LandParcel2,
      LandDenominator2, UrbanSection,    UrbanSheet,      UrbanParcel1,     UrbanDenominator1,
      UrbanParcel2,     UrbanDenominator2, BuiltYear,     RenovatedYear,    Position,
      InComplex,        ComplexBuildings, Dwellings,      Shops,            Storerooms,
      Workshops,        Offices,         ParkingPlaces,   Garages,          SportsPremises,
      GroupBUnits,      InnerCourtyard,  Staircases,      Access,           FloorsAbove,
      FloorsAboveMin,   FloorsAboveMax,  FloorsBelow,     FloorsBelowMin,   FloorsBelowMax,
      AboveRatio,       AboveRatioDecimals, BelowRatio,   BelowRatioDecimals, Accessory1Above,
      Accessory1Below,  Accessory2Above, Accessory2Below, Accessory3Above,  Accessory3Below,
      Accessory4Above,  Accessory4Below, CaretakerLodge,  CaretakerFlat,    MeetingRoom,
      EntranceHall,     Portico,         Laundry,         CoveredPool,      OtherCoveredUse,
      Terrace,          Courtyard,       GreenAreas,      CarParking,       TennisCourts,
      OpenPool,         OtherOpenUse,    OtherExposure};
  return k;
}
inline constexpr SlotRun kRuns[] = {Facade1, Facade2, Facade3, Facade4};
}  // namespace building

// The record after the 'B' record, whatever its type: page 2 (sections F to M).
namespace buildingcontinued {
inline constexpr SlotRun Structure{"structure", 17, 5, 1};  // row 5: other
inline constexpr Field OtherStructure{"otherStructure", 22, 15};
inline constexpr SlotRun Roof{"roof", 37, 3, 1};
inline constexpr SlotRun Infill{"infill", 40, 5, 1};  // row 5: other
inline constexpr Field OtherInfill{"otherInfill", 45, 15};
inline constexpr SlotRun Services{"services", 60, 15, 1};  // rows 12 lift, 14 other, 15 alternative energy
inline constexpr Field Lift{"lift", 71, 1};
inline constexpr Field Lifts{"lifts", 75, 2};
inline constexpr Field OtherService{"otherService", 77, 15};
inline constexpr Field AlternativeEnergy{"alternativeEnergy", 92, 15};
inline constexpr SlotRun ExteriorMain{"exteriorMain", 107, 8, 1};
inline constexpr SlotRun ExteriorOther{"exteriorOther", 115, 8, 1};
inline constexpr Field OtherExterior{"otherExterior", 123, 15};
inline constexpr SlotRun DoorsMain{"doorsMain", 138, 3, 1};
inline constexpr SlotRun DoorsOther{"doorsOther", 141, 3, 1};
inline constexpr Field OtherDoors{"otherDoors", 144, 15};
inline constexpr Field Ornamental{"ornamental", 159, 20};
inline constexpr SlotRun HallFloor{"hallFloor", 179, 6, 1};
inline constexpr SlotRun StairsFloor{"stairsFloor", 185, 6, 1};
inline constexpr Field OtherFloor{"otherFloor", 191, 15};
inline constexpr SlotRun HallWalls{"hallWalls", 206, 7, 1};
inline constexpr SlotRun StairsWalls{"stairsWalls", 213, 7, 1};
inline constexpr Field OtherWalls{"otherWalls", 220, 15};
inline constexpr SlotRun Fences{"fences", 235, 5, 1};  // row 5: other
inline constexpr Field OtherFence{"otherFence", 240, 15};
inline constexpr Field Constraint{"constraint", 256, 1};  // '0' no, '1' yes
inline constexpr Field ConstraintKind{"constraintKind", 257, 20};
inline std::span<const Field> fields() {
  static constexpr Field k[] = {OtherStructure, OtherInfill, Lift,       Lifts,      OtherService,
                                AlternativeEnergy, OtherExterior, OtherDoors, Ornamental, OtherFloor,
                                OtherWalls,     OtherFence,  Constraint, ConstraintKind};
  return k;
}
inline constexpr SlotRun kRuns[] = {Structure, Roof,     Infill,      Services,  ExteriorMain,
                                    ExteriorOther, DoorsMain, DoorsOther, HallFloor, StairsFloor,
                                    HallWalls, StairsWalls, Fences};
}  // namespace buildingcontinued

}  // namespace engine::records
