#pragma once
// What an archive error's code says, for the texts and for the watch of damage alike.
// Which archive an error came from is told by its code: SQLite's (primary or extended)
// are numbers below 10000, never more than four digits; the server's SQLSTATE always
// has five characters.

#include <QSqlError>
#include <QString>

namespace pelorin {

// SQLite's result code of an error (primary code); -1 when it has none (a server's
// error has none).
int archiveErrorCode(const QSqlError& error);
// Whether the error is the server's (an SQLSTATE).
bool isServerError(const QSqlError& error);
// Whether the code says the file is damaged (malformed, or not a database).
bool isArchiveDamage(int sqliteCode);

// The server's code in one of libpq's texts written with it (PQERRORS_VERBOSE), after the
// severity and two spaces ("FATALE:  28P01: ..."), wherever libpq puts it: its own words on
// the socket or host come first ("connection to server on socket ... failed: FATALE:  ...").
// The last one where the text holds several (a connection tried on several hosts, a statement's
// error and then the end of its session): what ended the work. Empty where there is none
// (libpq's own failures).
QString serverCodeInText(const QString& text);

}  // namespace pelorin
