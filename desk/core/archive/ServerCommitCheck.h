#pragma once
// A COMMIT whose connection went before the server's answer may or may not have been
// recorded. The server knows which: the transaction's id, asked inside it before its
// COMMIT, is looked up on a connection of its own once the answer is lost. A
// transaction the server is still ending (its session not yet gone) is waited for
// briefly; one whose old session lingers (a network that dropped without a word) is
// ended with that session, which rolls it back. A server that cannot be reached at once
// (restarting, say) is tried again within the same bound: only one still out of reach
// then leaves the write Unknown.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include "desk/core/archive/ArchiveWrite.h"

namespace pelorin {

// The transaction open on `db` as the server knows it; empty on the file.
struct ServerTransactionId {
  QString xact;    // pg_current_xact_id(), as text
  qint64 pid = 0;  // the server process of its session

  bool known() const { return !xact.isEmpty(); }
};

// Asks the server the id of the transaction open on `db`; the statement's error when it
// could not be asked (the transaction is then not to be committed).
QSqlError askTransactionId(const QSqlDatabase& db, ServerTransactionId* id);

// What became of the transaction `id` whose COMMIT on `db` got no answer: Done,
// NotDone, or Unknown when the server could not be asked. `db` itself is left as it
// is (its next statement connects again); the finding out goes to the archive's log.
ArchiveWrite commitFoundOut(const QSqlDatabase& db, const ServerTransactionId& id);

// The transaction open on `db` as the server knows it, to end its session should that linger
// once the connection is gone; unknown on the file or when it cannot be asked.
ServerTransactionId heldTransaction(const QSqlDatabase& db);

// A session of ours that lingers on the server with the transaction `id` (a network that
// dropped without a word, not yet noticed by the server), ended from `db`: the transaction
// is rolled back and what it held let go. Only while that session is still there and still
// holds this very transaction (its process number may since be another's), never `db`'s own.
// True when one was ended; false on the file.
bool endLingeringSession(const QSqlDatabase& db, const ServerTransactionId& id);

}  // namespace pelorin
