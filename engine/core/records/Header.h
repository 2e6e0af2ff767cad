#pragma once
// The header record (type 'A', part "A001"): one per model; its first line is
// the document file's first line, whose shared fields the batch PDF maker reads too.

#include "engine/core/records/Record.h"

namespace engine::records {

// Header record (type 'A'): the fields this system reads.
namespace header {
inline constexpr Field CompletionDate{"CompletionDate", 17, 8};  // ddmmyyyy
inline constexpr Field DeclarationType = common::documentheader::DeclarationType;
inline constexpr Field TipoMappaleNumber{"TipoMappaleNumber", 28, 8};
inline constexpr Field TipoMappaleDate{"TipoMappaleDate", 36, 8};  // ddmmyyyy
inline constexpr Field LegalReferenceFlag{"LegalReferenceFlag", 44, 1};
inline constexpr Field OrdinaryUnits{"OrdinaryUnits", 76, 3};
inline constexpr Field SpecialUnits{"SpecialUnits", 79, 3};
inline constexpr Field CommonPartsCount{"CommonPartsCount", 82, 3};
inline constexpr Field SuppressedUnits = common::documentheader::SuppressedUnits;
inline constexpr Field VariedUnits{"VariedUnits", 88, 3};
inline constexpr Field CreatedUnits{"CreatedUnits", 91, 3};
inline constexpr Field HolderGroup{"HolderGroup", 94, 3};
inline constexpr Field ModelCount = common::documentheader::ModelCount;
inline constexpr Field HolderCount{"HolderCount", 100, 3};
inline constexpr Field PreviousUse{"PreviousUse", 127, 35};
inline constexpr Field NewUse{"NewUse", 162, 35};
inline constexpr Field FreeDescription{"FreeDescription", 197, 35};
inline constexpr Field RelatedBuilding{"RelatedBuilding", 232, 16};
inline constexpr Field RelatedSection{"RelatedSection", 232, 3};
inline constexpr Field RelatedSheet{"RelatedSheet", 235, 4};
inline constexpr Field RelatedParcel{"RelatedParcel", 239, 5};
inline constexpr Field RelatedDenominator{"RelatedDenominator", 244, 4};
inline constexpr Field BuildingStatus{"BuildingStatus", 248, 1};  // '0', '1', '2'
inline constexpr Field ExistingIdentifier{"ExistingIdentifier", 249, 25};
inline constexpr Field ExistingMunicipality{"ExistingMunicipality", 249, 5};
inline constexpr Field TitleFlag = common::documentheader::TitleFlag;
inline constexpr Field Municipality = common::documentheader::Municipality;

// One-character flags of a variation's causes ('1' = set) and of afferent units.
inline constexpr std::array<std::size_t, 16> kCauseFlagOffsets{56, 57, 58, 59, 60, 61, 62, 63,
                                                                64, 65, 66, 67, 68, 69, 73, 75};
inline constexpr std::array<std::size_t, 3> kAfferentKindFlagOffsets{71, 72, 74};
// Six 4-digit counts of attached forms and plans.
inline constexpr std::array<Field, 6> kAttachmentCounts{{
    {"AttachmentCount1", 103, 4}, {"AttachmentCount2", 107, 4}, {"AttachmentCount3", 111, 4},
    {"AttachmentCount4", 115, 4}, {"AttachmentCount5", 119, 4}, {"AttachmentCount6", 123, 4}}};

inline constexpr std::array kFields{
    CompletionDate,  DeclarationType,  TipoMappaleNumber, TipoMappaleDate, LegalReferenceFlag,
    OrdinaryUnits,   SpecialUnits,     CommonPartsCount,  SuppressedUnits, VariedUnits,
    CreatedUnits,    HolderGroup,      ModelCount,        HolderCount,     PreviousUse,
    NewUse,          FreeDescription,  RelatedBuilding,   RelatedSection,  RelatedSheet,
    RelatedParcel,   RelatedDenominator, BuildingStatus,  ExistingIdentifier,
    ExistingMunicipality, TitleFlag,   Municipality};
}  // namespace header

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
inline std::span<const Field> fields() {
  static constexpr Field k[] = {RelatedParcel,   UrbanSection,
                                UrbanSheet,      UrbanParcel,
                                UrbanSubUnit,    LandSheet,
                                LandParcel,      LandSubUnit,
                                Attached1NPart1, Attached1NPart2,
                                Attached2NPart1, Attached2NPart2,
                                AttachedPlans,   AttachedPlanPages};
  return k;
}
}  // namespace frontblock

}  // namespace engine::records
