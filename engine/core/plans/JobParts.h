#pragma once
// The parts of a printed document and their order, for the driver that prints
// them and for the page pre-count that counts them.

#include <array>

namespace engine {

enum class JobPart { UnifiedForm, BuildingForms, MetricPages, PreviousDocuments, SubUnitList };

// What each model prints, in this order, from the first model to the last.
inline constexpr std::array<JobPart, 3> kModelParts{JobPart::UnifiedForm, JobPart::BuildingForms,
                                                    JobPart::MetricPages};
// What follows the last model, in this order.
inline constexpr std::array<JobPart, 2> kClosingParts{JobPart::PreviousDocuments, JobPart::SubUnitList};

// Whether the whole document (mode "SP") has the part: the previous
// documents belong to a variation only.
inline bool wholeDocumentHas(JobPart part, char kind) {
  return part != JobPart::PreviousDocuments || kind != 'A';
}

// Whether the section digit of a job names the part.
inline bool sectionDigitNames(JobPart part, char sectionDigit) {
  switch (part) {
    case JobPart::UnifiedForm: return sectionDigit == '1';
    case JobPart::BuildingForms: return sectionDigit >= '2' && sectionDigit <= '5';
    case JobPart::MetricPages: return sectionDigit == '8';
    case JobPart::PreviousDocuments: return sectionDigit == '9';
    case JobPart::SubUnitList: return sectionDigit == '6';
  }
  return false;
}

inline bool jobTakesPart(JobPart part, bool wholeDocument, char sectionDigit, char kind) {
  return (wholeDocument && wholeDocumentHas(part, kind)) || sectionDigitNames(part, sectionDigit);
}

}  // namespace engine
