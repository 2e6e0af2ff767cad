#pragma once
// What differs between the two archives in the SQL the program runs: the archive file
// (SQLite) and the archive on a PostgreSQL server, as text for the statements. Features
// write one SQL for both, in unquoted upper-case names; only the archive layer asks which
// archive it speaks to (ArchiveHandles.h), and it answers or refuses itself the jobs that
// have no meaning on the other (the file's checks, repair, keeping).

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace pelorin {

// A table's or a field's name as the archive stores it, for code that quotes names
// through the driver (a quoted name is taken as it is written): the server folds every
// name of the archive to lower case, the file keeps them as the structure writes them.
QString storedName(const QSqlDatabase& db, const QString& name);

// The clerk's text as the literal start of a LIKE pattern: backslash, '%' and '_' stand
// for themselves (with ESCAPE '\', which both archives understand), then '%'.
QString likePrefix(const QString& text);
// The clause that goes with it: "LIKE <placeholder> ESCAPE '\'".
QString likeEscaped(const QString& placeholder);

// A version of a table's row that moves with every write of it, as a select's field: the
// server's own (xmin); the file has none (NULL), where the row's fields as read stand
// for it (and the file's lock keeps other connections from writing while it is read in
// a transaction).
QString rowVersion(const QSqlDatabase& db);
// The clause that ends a select of rows about to be written in its transaction: held
// from now on; while another session holds them, refused (rowHeldByAnother) at once, or,
// `briefly`, once the short wait for a row ran out. On the file, nothing: the
// transaction's lock holds the file.
QString lockedForWrite(const QSqlDatabase& db, bool briefly = false);
bool rowHeldByAnother(const QSqlError& error);
// The clause that ends a select of rows about to be written in its transaction, of the
// table named `alias` in it: the rows it returns are held from now on, and those another
// session holds are left out at once, never waited for. On the file, nothing.
QString lockedSkippingHeld(const QSqlDatabase& db, const QString& alias);

}  // namespace pelorin
