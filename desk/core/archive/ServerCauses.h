#pragma once
// Why the server's connection ended, as the layer knows it: the server's own stops, which
// it names in its last words (a full disk, a shutdown or restart, a crash), each worded once
// with the step the clerk takes; and a network gone silent, which no server names. Below
// the texts that tell them (ArchiveErrorText.h, writeUnknownText in ArchiveTransaction.h)
// and the statement that meets them (ArchiveQuery.h).

#include <QSqlError>
#include <QString>

namespace pelorin {

// One of the server's stops (53100, 57P01, 57P02). `%1` in its leads is the server as the
// texts name it: "il server dell'archivio (...)", after the preposition `article` in a
// cause.
struct ServerStop {
  // A cause ("... ha chiuso il collegamento (...)"), the server named after `article`.
  QString cause;
  const char* article;
  // The same stop cutting the answer to a write ("... prima di rispondere"), the server
  // named with "il".
  QString beforeAnswer;
  // What the clerk does before repeating ("attendere che il server sia di nuovo in
  // funzione"), as a step begins: in lower case, no full stop.
  QString step;
  // Whether the administrator is named should it happen again: not where the step
  // already asks the administrator.
  bool askIfRepeated;
};

// The stop the server's code `state` names; null for any other code.
const ServerStop* serverStop(const QString& state);

// What the clerk does before trying again when no connection could be made, as a step
// begins: a server that refuses it (stopped, or not yet in service) is waited for; a network
// that dropped without a word is checked.
QString waitForTheServerStep();
QString checkTheNetworkStep();

// The code the archive layer gives a server connection lost because the server stopped
// answering (no server sends it): the network dropped without a word.
QString serverSilentCode();
// The code the archive layer gives a statement that the server cut at the time limit it
// sets the session (statement_timeout; no server sends it): the server's 57014 on a session
// that has such a limit. The same code without one is an administrator's cancel; the
// server's words for the two differ only in its own language (cutByTimeLimit,
// ArchiveConnection.h).
QString serverTimeLimitCode();
// Whether `error` is such a loss: coded so, or libpq's own failure (of a statement, or of a
// connection being made) for an answer that never came: the system's words for a connection
// timed out or a host not reached.
bool serverSilent(const QSqlError& error);

}  // namespace pelorin
