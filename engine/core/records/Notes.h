#pragma once
// The notes records (type '9'): the first carries the notes' start and the
// deeds, the second the rest of the notes.

#include "engine/core/records/Record.h"

namespace engine::records {

namespace notes {  // type '9'
inline constexpr Field FirstPart{"notes", 17, 68};
inline constexpr Field DeedsHead{"deedsHead", 85, 3};
inline constexpr SlotRun Deeds{"deeds", 85, 3, 59};
inline constexpr Field Continuation{"notesContinued", 17, 315};  // second '9'
inline std::span<const Field> fields() {
  static constexpr Field k[] = {FirstPart, DeedsHead, Continuation};
  return k;
}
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
inline std::span<const Field> fields() {
  static constexpr Field k[] = {FirstUnit, LastUnit, Notary,        SeatCode, SeatProvince,
                                Repertory, Kind,     EffectiveDate, Volume,   RegistrationDate};
  return k;
}
inline bool endsList(std::string_view entry) { return entry.substr(0, 3) == "000"; }
}  // namespace deed

}  // namespace engine::records
