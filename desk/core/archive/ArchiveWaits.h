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

// The server: a statement of the program's own writes waits this long at most for a row
// another session holds (a desk with a document's outcome open, another's write); the server
// then refuses it (SQLSTATE 55P03) and its transaction is undone. Bounded so inside every
// transaction of the layer and around its single writes (ArchiveTransaction.h), whatever the
// session's lock_timeout, and shorter where the session's own is shorter; every other
// statement waits as the session's lock_timeout says: the office's where it set one (a role's
// or the service's), else this bound too (ServerSettings.h).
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

// The check of a COMMIT whose answer was lost (ServerCommitCheck.h): the longest wait for the
// server to answer one of the check's tries to connect (libpq's connect_timeout, whole
// seconds), tried again within the check's span; then the
// questions' whole span, within it the time the old session may take to end by itself
// before the check ends it, and the pause between two questions.
inline constexpr std::chrono::seconds kCommitCheckConnectWait{5};
inline constexpr std::chrono::milliseconds kCommitCheckWait{10000};
inline constexpr std::chrono::milliseconds kLingeringSessionWait{1000};
inline constexpr std::chrono::milliseconds kCommitCheckPause{50};
// Between two tries to connect for the check, while the server is out of reach (restarting).
inline constexpr std::chrono::milliseconds kCommitCheckConnectPause{250};
// A session of ours that lingers with a transaction (endLingeringSession): the server is
// given this long to end it once told to.
inline constexpr std::chrono::milliseconds kSessionEndWait{5000};

// The network of a server archive, on every connection of the desk and of the install tool
// (ServerSettings.h). The system's own limits end a wait on a network that drops every
// packet without a word only after about 15 minutes with a statement pending, and probe an
// idle connection only after 2 hours. A value the office's service sets for the same key
// of libpq wins over these.

// Data sent to the server and not acknowledged for this long ends the connection (libpq's
// tcp_user_timeout): a statement the server works on once it has taken all of it is not cut,
// but data it stops reading (its receive buffer full while it is busy or held still) waits
// unacknowledged and is. The restore's rows go in pieces that buffer takes whole, each
// answered before the next (ServerPieces.h).
inline constexpr std::chrono::milliseconds kServerAnswerWait{30000};
// A connection without traffic for this long is probed (keepalives_idle; also the server's
// tcp_keepalives_idle for the desk's session)...
inline constexpr std::chrono::seconds kIdleProbeAfter{20};
// ...again after this long while a probe goes unanswered (keepalives_interval)...
inline constexpr std::chrono::seconds kIdleProbeEvery{5};
// ...and ended after this many unanswered probes (keepalives_count).
inline constexpr int kIdleProbes = 4;
// A connection being made that the server does not answer is given up after this long
// (connect_timeout).
inline constexpr std::chrono::seconds kServerConnectWait{10};

// The planner's figures taken after an import, on a connection of their own
// (ListStatistics.h): the desk closing waits at most this long for their thread to let go,
// which it does at once unless a host name is being resolved (then it ends by itself).
inline constexpr std::chrono::milliseconds kListStatisticsStopWait{500};

}  // namespace pelorin
