#pragma once
// The archive of previous documents: records of the document families, keyed
// by the previous document's kind letter in place of '0'. Its first record
// (part 'A', type '1') feeds the framed block, whose fields depend on the kind;
// its notes record ('9') has a layout of its own beside the deeds. Holders,
// units, references and common parts are read through their own families.

#include "engine/core/records/Header.h"
#include "engine/core/records/Notes.h"
#include "engine/core/records/Record.h"

namespace engine::records {

namespace previous {
// Kind letter and code: what makes a record belong to a previous document.
inline constexpr Field DocumentKey{"DocumentKey", 0, 4};
inline constexpr char FirstPartLetter = 'A';  // on the first record of the archive
inline constexpr char FirstRecordType = '1';  // on the first record of every model
}  // namespace previous

// The first record of a previous document. Quadro A is kind 'A', Quadro B kind
// 'V', Quadro V kind 'D', Quadro C kinds 'G' and 'F'.
namespace previousheader {
inline constexpr Field PresentationDate{"PresentationDate", 17, 8};  // ddmmyyyy
inline constexpr Field PresentationDay{"PresentationDay", 17, 2};
inline constexpr Field TransferCause{"TransferCause", 25, 3};  // V
inline constexpr Field TipoMappaleNumber{"TipoMappaleNumber", 28, 6};
inline constexpr Field TipoMappaleDate{"TipoMappaleDate", 34, 8};   // ddmmyyyy
inline constexpr Field DeedDescription{"DeedDescription", 48, 30};  // V
// Causes of a variation (B): the flags of variation::kCauses, UseChange and OtherVariation.
inline constexpr Field NewBuildingFlag{"NewBuildingFlag", 69, 1};        // A, '0' = not set
inline constexpr Field WorksCompletedFlag{"WorksCompletedFlag", 70, 1};  // A
// Causes of attached units (C), '1' = set; the fourth is described by OtherCause.
inline constexpr SlotRun AttachedCauses{"AttachedCauses", 71, 4, 1};
inline constexpr Field EffectiveDate{"EffectiveDate", 78, 8};  // V, ddmmyyyy
inline constexpr Field CommonPartsCount = header::CommonPartsCount;
inline constexpr Field SuppressedUnits = header::SuppressedUnits;
inline constexpr Field RepertoryNumber{"RepertoryNumber", 86, 7};  // V
inline constexpr Field VariedUnits = header::VariedUnits;
inline constexpr Field CreatedUnits = header::CreatedUnits;
inline constexpr Field Notary{"Notary", 93, 18};           // V
inline constexpr Field GroupNumber = header::HolderGroup;  // A: "Ditta n."
inline constexpr Field GroupCount{"GroupCount", 97, 3};    // A: "di"
inline constexpr Field HolderCount = header::HolderCount;
inline constexpr Field FormerUse = header::PreviousUse;
inline constexpr Field SeatProvince{"SeatProvince", 136, 2};        // V
inline constexpr Field TransferUnits{"TransferUnits", 152, 3};      // V
inline constexpr Field TransferHolders{"TransferHolders", 155, 3};  // V
inline constexpr Field NewUse = header::NewUse;
inline constexpr Field TransferNumber{"TransferNumber", 164, 3};  // V
inline constexpr Field TransferCount{"TransferCount", 167, 3};    // V
inline constexpr Field Seat{"Seat", 171, 25};                     // V
inline constexpr Field OtherCause = header::FreeDescription;
// Two references of the urban entity (C, layout F), laid out as reference entries.
inline constexpr SlotRun UrbanReferences{"UrbanReferences", 232, 2, 20};
// The reference line: '0' the holders, '1' an identifier in the urban
// register, '2' one in the land register.
inline constexpr Field ReferenceKind{"ReferenceKind", 286, 1};
inline constexpr Field ReferenceMunicipality{"ReferenceMunicipality", 287, 5};
inline constexpr Field UrbanSection{"UrbanSection", 292, 3};
inline constexpr Field UrbanSheet{"UrbanSheet", 295, 4};
inline constexpr Field UrbanParcel{"UrbanParcel", 299, 9};
inline constexpr Field UrbanSubUnit{"UrbanSubUnit", 308, 4};
inline constexpr Field LandSheet{"LandSheet", 292, 5};
inline constexpr Field LandParcel{"LandParcel", 297, 9};
inline constexpr Field LandSubUnit{"LandSubUnit", 306, 4};
inline constexpr Field ProtocolNumber{"ProtocolNumber", 339, 6};
inline std::span<const Field> fields() {
  static constexpr Field k[] = {PresentationDate,
                                PresentationDay,
                                TransferCause,
                                TipoMappaleNumber,
                                TipoMappaleDate,
                                DeedDescription,
                                NewBuildingFlag,
                                WorksCompletedFlag,
                                EffectiveDate,
                                CommonPartsCount,
                                SuppressedUnits,
                                RepertoryNumber,
                                VariedUnits,
                                CreatedUnits,
                                Notary,
                                GroupNumber,
                                GroupCount,
                                HolderCount,
                                FormerUse,
                                SeatProvince,
                                TransferUnits,
                                TransferHolders,
                                NewUse,
                                TransferNumber,
                                TransferCount,
                                Seat,
                                OtherCause,
                                ReferenceKind,
                                ReferenceMunicipality,
                                UrbanSection,
                                UrbanSheet,
                                UrbanParcel,
                                UrbanSubUnit,
                                LandSheet,
                                LandParcel,
                                LandSubUnit,
                                ProtocolNumber};
  return k;
}
// Flag k (from 1) of a run of one-byte flags.
inline bool flagSet(std::string_view record, SlotRun run, std::size_t k) {
  return entryOf(record, run, k) == "1";
}
}  // namespace previousheader

// The notes record of a previous document: four pieces of notes, or, with the
// selector set, the notes line and up to three deeds.
namespace previousnotes {
inline constexpr std::array<Field, 4> kPieces{
    {{"NotesPiece1", 17, 80}, {"NotesPiece2", 97, 80}, {"NotesPiece3", 177, 80}, {"NotesPiece4", 257, 10}}};
inline constexpr Field LayoutSelector{"LayoutSelector", 268, 1};  // blank: the four pieces
inline constexpr Field NotesLine = notes::FirstPart;
inline constexpr Field FirstDeedUnit = notes::DeedsHead;
inline constexpr SlotRun Deeds = notes::Deeds;
inline constexpr Field Technician{"Technician", 283, 16};
inline std::span<const Field> fields() {
  static constexpr Field k[] = {kPieces[0],     kPieces[1], kPieces[2],    kPieces[3],
                                LayoutSelector, NotesLine,  FirstDeedUnit, Technician};
  return k;
}
inline bool hasDeedLayout(std::string_view record) { return !isBlank(fieldOf(record, LayoutSelector)); }
// The record lists at least one deed: its first entry names a unit.
inline bool listsDeeds(std::string_view record) {
  const std::string firstUnit = fieldOf(record, FirstDeedUnit);
  return hasDeedLayout(record) && !isBlank(firstUnit) && !deed::endsList(firstUnit);
}
}  // namespace previousnotes

}  // namespace engine::records
