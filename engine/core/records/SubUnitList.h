#pragma once
// A line of the sub-unit list file ("EP<kind><code>.DAT"): 500 bytes, one
// sub-unit; consecutive lines of one parcel share its key.

#include <cstddef>

#include "engine/core/records/Record.h"

namespace engine::records::subunitlist {

inline constexpr std::size_t kLength = 500;

inline constexpr Field ParcelKey{"parcelKey", 8, 16};  // section, sheet and parcel
inline constexpr Field Section{"section", 8, 3};
inline constexpr Field Sheet{"sheet", 11, 4};
inline constexpr Field Parcel{"parcel", 15, 9};  // number (5) and denominator (4)
inline constexpr Field SubUnit{"subUnit", 24, 4};
inline constexpr Field Address{"address", 28, 50};
inline constexpr Field HouseNumber{"houseNumber", 78, 6};
inline constexpr SlotRun Floors{"floors", 84, 3, 4};
inline constexpr Field Staircase{"staircase", 96, 2};
inline constexpr Field Interior{"interior", 98, 3};
inline constexpr Field Description{"description", 101, 300};
inline constexpr Field SurveyNumber{"surveyNumber", 401, 8};
inline constexpr Field SurveyDate{"surveyDate", 409, 8};  // ddmmyyyy
inline constexpr Field kFields[] = {ParcelKey,   Section,   Sheet,    Parcel,      SubUnit,      Address,
                                    HouseNumber, Staircase, Interior, Description, SurveyNumber, SurveyDate};

}  // namespace engine::records::subunitlist
