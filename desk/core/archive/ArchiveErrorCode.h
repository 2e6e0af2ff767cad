#pragma once
// What an archive error's code says, for the texts and for the watch of damage alike.
// Which archive an error came from is told by its code: SQLite's (primary or extended)
// are numbers below 10000, never more than four digits; the server's SQLSTATE always
// has five characters.

#include <QSqlError>

namespace pelorin {

// SQLite's result code of an error (primary code); -1 when it has none (a server's
// error has none).
int archiveErrorCode(const QSqlError& error);
// Whether the error is the server's (an SQLSTATE).
bool isServerError(const QSqlError& error);
// Whether the code says the file is damaged (malformed, or not a database).
bool isArchiveDamage(int sqliteCode);

}  // namespace pelorin
