#pragma once
// What differs between the two archives in the SQL the program runs: the archive file
// (SQLite) and the archive on a PostgreSQL server. Features write one SQL for both, in
// unquoted upper-case names; only the archive layer asks which archive it speaks to, and
// a feature asks only for the jobs that have no meaning on the other (the file's checks,
// repair, keeping).

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace pelorin {

enum class ArchiveKind { File, Server };

ArchiveKind archiveKind(const QSqlDatabase& db);
inline bool isServer(const QSqlDatabase& db) { return archiveKind(db) == ArchiveKind::Server; }

// A table's or a field's name as the archive stores it, for code that quotes names
// through the driver (a quoted name is taken as it is written): the server folds every
// name of the archive to lower case, the file keeps them as the structure writes them.
QString storedName(const QSqlDatabase& db, const QString& name);

// The clerk's text as the literal start of a LIKE pattern: backslash, '%' and '_' stand
// for themselves (with ESCAPE '\', which both archives understand), then '%'.
QString likePrefix(const QString& text);
// The clause that goes with it: "LIKE <placeholder> ESCAPE '\'".
QString likeEscaped(const QString& placeholder);

// A key for a row about to be added to `table` through a grid: on the server it is taken
// from the key's own counter now (never given twice), so the row carries it from the
// start, as the file's rows get theirs at the insert. 0 on the file, or when the counter
// could not be read (`error` then says why).
qint64 reserveKey(const QSqlDatabase& db, const QString& table, const QString& keyField, QSqlError* error);

}  // namespace pelorin
