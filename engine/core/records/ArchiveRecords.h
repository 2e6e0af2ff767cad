#pragma once
// The records the archive conversion reads: the archived document records and
// the history record that completes them.

#include <array>
#include <cstddef>

#include "engine/core/records/Record.h"

namespace engine::records {

// A record of a document archive (350 bytes, keyed by its first 16).
namespace archived {
inline constexpr Field Key = frame::Key;
inline constexpr Field Document{"Document", 0, 7};
inline constexpr Field KindLetter = frame::KindLetter;         // 'D': the header's date stands at DDate
inline constexpr Field PartLetter = frame::PartLetter;         // 'L': completed from the history
inline constexpr Field HeaderMark{"HeaderMark", 16, 1};        // '1' in a header record
inline constexpr Field Date{"Date", 17, 8};                    // ddmmyyyy
inline constexpr Field DDate{"DDate", 78, 8};                  // ddmmyyyy
inline constexpr Field HistoryValue{"HistoryValue", 276, 10};  // in the first record written
inline constexpr Field FirstCompletion{"FirstCompletion", 276, 7};
inline constexpr Field SecondCompletion{"SecondCompletion", 283, 16};
inline constexpr std::array kFields{Key,  Document, KindLetter,   PartLetter,      HeaderMark,
                                    Date, DDate,    HistoryValue, FirstCompletion, SecondCompletion};
}  // namespace archived

// A record of the history file "NZSB10.DAT".
namespace history {
inline constexpr std::size_t kLength = 149;
inline constexpr Field Code{"Code", 0, 6};   // key 0, unique
inline constexpr Field Name{"Name", 6, 30};  // key 1, duplicates
inline constexpr Field FirstCompletion{"FirstCompletion", 52, 7};
inline constexpr Field SecondCompletion{"SecondCompletion", 59, 16};
inline constexpr Field Value{"Value", 75, 10};
inline constexpr std::array kFields{Code, Name, FirstCompletion, SecondCompletion, Value};
}  // namespace history

}  // namespace engine::records
