#pragma once
// SQLite's own error texts are English: every message that shows an archive error
// takes its Italian text from here, with what the clerk can do about it.

#include <QSqlError>
#include <QString>

namespace pelorin {

// The Italian text for one of SQLite's result codes (primary or extended).
QString archiveErrorText(int sqliteCode);
// The same for an error of the archive's connection or of a statement. An error
// without a code of the database names only the archive. Only the text: a caller
// that shows it in a box tells the damage watch itself (ArchiveDamageWatch::toldText).
QString archiveErrorText(const QSqlError& error);

// A trigger's refusal: it carries the text its author wrote for the clerk.
bool writtenForTheClerk(const QSqlError& error);

// SQLite's result code of an error (primary code); -1 when it has none.
int archiveErrorCode(const QSqlError& error);
// Whether the code says the file is damaged (malformed, or not a database).
bool isArchiveDamage(int sqliteCode);

// The one message of a failed archive step: its heading, then `cause` (an
// archiveErrorText).
QString archiveFailureText(const QString& cause);

// The way out of damage, as every damage text ends.
QString archiveDamageWayOut();

}  // namespace pelorin
