#pragma once
// A COMMIT whose connection went before the server's answer may or may not have been
// recorded. The server knows which: the transaction's id, asked inside it before its
// COMMIT, is looked up on a connection of its own once the answer is lost. A
// transaction the server is still ending (its session not yet gone) is waited for
// briefly; one whose old session lingers (a network that dropped without a word) is
// ended with that session, which rolls it back. A server that cannot be reached at once
// (restarting, say) is tried again within the same bound: only one still out of reach
// then leaves the write Unknown.
//
// A server that crashed (stopped at once, or a process of it killed) forgets the numbers of
// the transactions whose log never reached its disk, and gives them again after its
// recovery: once the server has restarted since the transaction was asked, its number's
// status may be another session's. The write is then done only on proof that survives the
// restart, the row it wrote found with that transaction as its writer (WrittenRow); without
// it the write is Unknown, never taken as done.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include "desk/core/archive/ArchiveWrite.h"

namespace pelorin {

// The transaction open on `db` as the server knows it; empty on the file.
struct ServerTransactionId {
  QString xact;       // pg_current_xact_id(), as text
  qint64 pid = 0;     // the server process of its session
  QString serverRun;  // the server's run it belongs to: its start, and its last recovery

  bool known() const { return !xact.isEmpty(); }
};

// Asks the server the id of the transaction open on `db`; the statement's error when it
// could not be asked (the transaction is then not to be committed).
QSqlError askTransactionId(const QSqlDatabase& db, ServerTransactionId* id);

// What became of the transaction `id` whose COMMIT on `db` got no answer, `lost` the error
// it ended with: Done, NotDone, or Unknown when the server could not be asked or, restarted
// since, cannot tell and `written` (the row the transaction wrote; none when it wrote no row
// of its own) is not found as its. `db` itself is left as it is (its next statement connects
// again); the finding out goes to the archive's log, and a write Unknown for the restart
// has `lost` marked so (unprovenAfterRestart).
ArchiveWrite commitFoundOut(const QSqlDatabase& db, const ServerTransactionId& id, const WrittenRow& written,
                            QSqlError* lost);

// Whether `error`, the error of a write that ended Unknown, says that the server restarted
// after its COMMIT and nothing on it proves the write recorded: the server was asked, and
// can no longer tell. Its code stays the loss's own.
bool unprovenAfterRestart(const QSqlError& error);

// The transaction open on `db` as the server knows it, to end its session should that linger
// once the connection is gone; unknown on the file or when it cannot be asked.
ServerTransactionId openTransactionId(const QSqlDatabase& db);

// A session of ours that lingers on the server with the transaction `id` (a network that
// dropped without a word, not yet noticed by the server), ended from `db`: the transaction
// is rolled back and what it held let go. Only while that session is still there and still
// holds this very transaction in the same run of the server (its process number, and after a
// crash its transaction's number too, may since be another's), never `db`'s own.
// True when one was ended; false on the file.
bool endLingeringSession(const QSqlDatabase& db, const ServerTransactionId& id);

}  // namespace pelorin
