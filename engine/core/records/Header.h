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

// Six 4-digit counts of attached forms and plans.
inline constexpr std::array<Field, 6> kAttachmentCounts{{{"AttachmentCount1", 103, 4},
                                                         {"AttachmentCount2", 107, 4},
                                                         {"AttachmentCount3", 111, 4},
                                                         {"AttachmentCount4", 115, 4},
                                                         {"AttachmentCount5", 119, 4},
                                                         {"AttachmentCount6", 123, 4}}};

inline constexpr std::array kFields{
    CompletionDate, DeclarationType,    TipoMappaleNumber, TipoMappaleDate,    LegalReferenceFlag,
    OrdinaryUnits,  SpecialUnits,       CommonPartsCount,  SuppressedUnits,    VariedUnits,
    CreatedUnits,   HolderGroup,        ModelCount,        HolderCount,        PreviousUse,
    NewUse,         FreeDescription,    RelatedBuilding,   RelatedSection,     RelatedSheet,
    RelatedParcel,  RelatedDenominator, BuildingStatus,    ExistingIdentifier, ExistingMunicipality,
    TitleFlag,      Municipality};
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
// Kinds of afferent units: flags, '0' when not set.
inline constexpr Field RelatedOnCourtyard{"relatedOnCourtyard", 71, 1};
inline constexpr Field RelatedRaised{"relatedRaised", 72, 1};
inline constexpr Field RelatedOther{"relatedOther", 74, 1};
inline std::span<const Field> fields() {
  static constexpr Field k[] = {
      RelatedParcel, UrbanSection,      UrbanSheet,         UrbanParcel,     UrbanSubUnit,    LandSheet,
      LandParcel,    LandSubUnit,       Attached1NPart1,    Attached1NPart2, Attached2NPart1, Attached2NPart2,
      AttachedPlans, AttachedPlanPages, RelatedOnCourtyard, RelatedRaised,   RelatedOther};
  return k;
}
}  // namespace frontblock

// The causes of a variation: one-character flags of the header, '1' = set,
// read by the front blocks of the unified form and of the previous documents
// (whose first record holds the flags 56 to 68 at the same offsets).
namespace variation {
struct Cause {
  Field flag;
  std::string_view text;
  // The causes line is printed first when its next position (from 1) is
  // beyond this; 0: never.
  std::size_t breakBeyond;
  // Only the unified form reads it: the previous documents keep other flags there.
  bool unifiedFormOnly;
};
// In the order the causes join the line.
inline constexpr Cause kCauses[] = {
    {{"division", 56, 1}, " divisione,", 0, false},
    {{"transferSplit", 57, 1}, " frazionamento per trasferimento diritti,", 0, false},
    {{"merger", 58, 1}, " fusione,", 0, false},
    {{"extension", 59, 1}, " ampliamento,", 0, false},
    {{"totalDemolition", 60, 1}, " demolizione totale,", 0, false},
    {{"partialDemolition", 61, 1}, " demolizione parziale,", 90, false},
    {{"redistribution", 62, 1}, " diversa distribuzione degli spazi interni,", 69, false},
    {{"renovation", 63, 1}, " ristrutturazione,", 94, false},
    {{"splitAndMerger", 64, 1}, " frazionamento e fusione,", 88, false},
    {{"addressChange", 65, 1}, " variazione toponomastica,", 87, false},
    {{"completion", 66, 1}, " ultimazione fabbricato urbano,", 81, false},
    {{"missingPlan", 69, 1}, "per presentazione di planimetria mancante,", 0, true},
    {{"identifierChange", 73, 1}, "per modifica d'identificativo,", 0, true},
    {{"simplified", 75, 1}, "variazione semplificata,", 0, true},
};
// The two causes described by the header's own texts, after the others.
inline constexpr Field UseChange{"useChange", 67, 1};            // the previous and new uses
inline constexpr Field OtherVariation{"otherVariation", 68, 1};  // the free description
inline bool isSet(std::string_view record, const Field& flag) { return fieldOf(record, flag) == "1"; }
}  // namespace variation

}  // namespace engine::records
