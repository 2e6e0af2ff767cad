#pragma once
// Every bound the archive layer waits within, in one place, each with what it bounds. A
// wait past its bound is refused and told, never waited out: no desk waits on another
// beyond a few seconds, and a server that does not answer a question is not asked for
// ever.

#include <chrono>

namespace pelorin {

// The archive file: a statement waits this long for another program's lock on the file
// (SQLite's busy timeout), then is refused as the archive in use by another program.
inline constexpr std::chrono::milliseconds kFileBusyWait{5000};

// The server: every statement of every connection of the archive waits this long for a row
// another session holds (a desk with a document's outcome open, another's write); the
// server then refuses it (SQLSTATE 55P03) and its transaction is undone.
inline constexpr std::chrono::milliseconds kRowLockWait{5000};

// The desk's shared hold on the server archive (ArchiveLocks::holdArchive), at the start and
// after each reconnect: refused past it while another desk has the archive alone (a restore).
inline constexpr std::chrono::milliseconds kHoldWait{3000};

// The turn of a new transmission (ArchiveLocks::takeTransmissionsTurn): another desk's
// transmission ends within it, or this one is refused.
inline constexpr std::chrono::milliseconds kTransmissionsTurnWait{10000};

// The install tool's new indexes on an existing archive (updateServerIndexes): a desk's
// write still open holds the making back this long, then the tool is refused.
inline constexpr std::chrono::milliseconds kSchemaWait{10000};

// The check of a COMMIT whose answer was lost (ServerCommitCheck.h): the wait for the server
// to answer the check's own connection (libpq's connect_timeout, whole seconds); then the
// questions' whole span, within it the time the old session may take to end by itself
// before the check ends it, and the pause between two questions.
inline constexpr std::chrono::seconds kCommitCheckConnectWait{5};
inline constexpr std::chrono::milliseconds kCommitCheckWait{10000};
inline constexpr std::chrono::milliseconds kLingeringSessionWait{1000};
inline constexpr std::chrono::milliseconds kCommitCheckPause{50};
// A session of ours that lingers with a transaction (endLingeringSession): the server is
// given this long to end it once told to.
inline constexpr std::chrono::milliseconds kSessionEndWait{5000};

}  // namespace pelorin
