#pragma once
// SQLite's own error texts are English: every message that shows an archive error
// takes its Italian text from here, with what the clerk can do about it. A cause ends
// without a full stop, as the system's causes do (SystemErrorText.h).

#include <QSqlError>
#include <QString>

namespace pelorin {

// Whether a cause ends with what to do about it ("ripetere l'operazione"). A text that
// gives its own next step takes the cause without one: two orders in one box confuse.
enum class ArchiveAdvice { Given, Left };

// The Italian text for one of SQLite's result codes (primary or extended).
QString archiveErrorText(int sqliteCode, ArchiveAdvice advice = ArchiveAdvice::Given);
// The same for an error of the archive's connection or of a statement. An error
// without a code of the database names only the archive. Only the text, for a log: a
// box takes archiveFailureMessage or archiveFailureCause.
QString archiveErrorText(const QSqlError& error, ArchiveAdvice advice = ArchiveAdvice::Given);

// The one message of an archive step that failed, for a box the clerk is shown now:
// "Errore dell'archivio: " and the cause; a trigger's refusal as its author wrote it.
// Damage in it counts as told (ArchiveDamageWatch).
QString archiveFailureMessage(const QSqlError& error, ArchiveAdvice advice = ArchiveAdvice::Given);
// The cause alone, for a box whose own text heads it; damage counts as told as well.
QString archiveFailureCause(const QSqlError& error, ArchiveAdvice advice = ArchiveAdvice::Given);

// A trigger's refusal: it carries the text its author wrote for the clerk.
bool writtenForTheClerk(const QSqlError& error);

// SQLite's result code of an error (primary code); -1 when it has none.
int archiveErrorCode(const QSqlError& error);
// Whether the code says the file is damaged (malformed, or not a database).
bool isArchiveDamage(int sqliteCode);

// The way out of damage, as every damage text ends.
QString archiveDamageWayOut();

}  // namespace pelorin
