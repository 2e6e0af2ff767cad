#pragma once
// The one way a connection to a server archive is connected again, and how its loss is
// told. A server ends a connection when it restarts; the connection found lost between
// two actions is connected again once, before the next statement outside a transaction
// or the next transaction: its loss cost nothing. Inside a transaction it never is: the
// server rolled the transaction back, and the work that ran in it fails as a whole; nor
// while its owner keeps it closed (keepConnectionClosed). What the layer keeps for each
// connection (its transaction, whether it is kept closed, what its archive does again after
// a reconnect) is its state (ConnectionState.h).

#include <QSqlDatabase>
#include <QSqlError>

#include "desk/core/archive/ConnectionState.h"

namespace pelorin {

// Whether `error`, met on `db`, says that the server's connection is gone: the server
// ended it or is shutting down, it dropped, or Qt's driver already closed it. Never on
// the file.
bool connectionLost(const QSqlDatabase& db, const QSqlError& error);
// Whether the loss itself is the cause to tell of `error`, met on `db`: the connection is
// lost, and the server gave no other cause before it went (a full disk, with which it may
// stop, is told as it is). Never on the file.
bool lostConnectionIsCause(const QSqlDatabase& db, const QSqlError& error);

// Whether the server has already ended the connection `db` while it waited for the next
// statement: its last words and the closed socket wait unread, and are read now without
// waiting. A statement sent now would meet that end as its own answer.
// The server's code of its last words (its shutdown notice, 57P01), when it gave one, in
// `state`.
bool serverEndedSession(const QSqlDatabase& db, QString* state = nullptr);

// The error of a statement that could not be sent: the connection is closed; `state` the
// server's own code of why, when known (57P01 its shutdown), else 08003.
QSqlError connectionClosedError(const QString& state = QString());

// The server's texts on `db`'s connection carry its code after their severity
// ("FATALE:  57P01: ..."): where the connection ends with the answer, libpq keeps only
// the text, and the code is read from it (serverCodeInText, ArchiveErrorCode.h).
void keepCodesInTexts(const QSqlDatabase& db);

// `error` met on `db`, with the code the server gave in its text (its shutdown notice), or
// else with the code of a lost connection (08006), where the driver gave none and the
// connection is gone: the cause is told in words, never as an archive error without any.
// A statement the session's time limit cut takes the layer's code for it (cutByTimeLimit).
QSqlError withLostConnectionCode(const QSqlDatabase& db, const QSqlError& error);

// Whether the server's code `state`, met on `db`, is a statement cut at the time limit the
// server sets its session (57014 on a session with a statement_timeout), told then by
// serverTimeLimitCode (ServerCauses.h); else an administrator cancelled it.
bool cutByTimeLimit(const QSqlDatabase& db, const QString& state);

// Opens the server connection again (the old one closed first) and does what its archive
// does after it (ConnectionState::afterReconnect); the error when that fails (a connection
// error naming the server), the libpq text in the archive's log.
QSqlError reconnectArchive(QSqlDatabase db);

// Whether a connection found lost on `db` may be connected again now: not inside a
// transaction, nor while it is kept closed.
bool mayConnectAgain(const QSqlDatabase& db);

// Whether a statement may be sent on `db` now: connected, or connected again when the
// connection went between two actions (mayConnectAgain). `error` says why not.
bool readyForStatement(const QSqlDatabase& db, QSqlError* error);

// A connection lost under work that only its owner writes again (the outcome window's, whose
// transaction went with it), closed now and kept closed until the owner asks
// (allowReconnect): connected again meanwhile, it would run the owner's next statements
// outside any transaction. Every statement and transaction met on it until then is refused
// as on a lost connection: told, nothing written.
void keepConnectionClosed(QSqlDatabase db);
// The owner asks: the next statement on `db` connects it again.
void allowReconnect(const QSqlDatabase& db);

}  // namespace pelorin
