#pragma once
// The archive on a PostgreSQL server: its structure (data/archive/schema-server.sql, built
// into the program, the file's structure in the server's forms) and what a server database
// already holds where the archive's tables go.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include "desk/core/archive/ServerPlace.h"

namespace pelorin {

// The server's structure script.
QString archiveServerSchema();

// The tables (and views) of the schema the archive's tables are made in, the first of the
// connection's search path, set against the archive's own. Names in lower case, sorted.
// The server's own table beside them (the restore's mark, SchemaScript.h) is neither the
// archive's nor another's: there or not, nothing is told of it.
struct ServerTables {
  QStringList archive;  // the archive's tables found
  QStringList missing;  // the archive's tables not found
  QStringList others;   // every other table or view found

  bool empty() const { return archive.isEmpty() && others.isEmpty(); }
  // Every table of the archive, and nothing else.
  bool wholeArchive() const { return missing.isEmpty() && others.isEmpty(); }
};

// Reads what the database holds; the server's error, none when done.
QSqlError findServerTables(const QSqlDatabase& db, ServerTables* found);
// The clerk's text for a server database that does not hold the archive's tables and only
// them (wholeArchive): what was found, on which service, what to do. Empty when it does.
QString notWholeArchiveText(const ServerTables& found, const ServerPlace& place);

// The archive's tables (as findServerTables names them) that the connection's role may
// read but not change (no INSERT, UPDATE or DELETE granted), in `tables`, and the role in
// `role`; the server's error, none when done.
QSqlError findUnchangeableTables(const QSqlDatabase& db, QStringList* tables, QString* role);

// Makes the archive's tables, indexes and checks inside the transaction the caller holds:
// a failure leaves its rollback to the caller. The server's error, none when done.
QSqlError createServerTables(const QSqlDatabase& db);

// Whether the archive has the restore mark's table (an archive made before it has none),
// as the connection's search path finds it; the server's error, none when done.
QSqlError findRestoreMarkTable(const QSqlDatabase& db, bool* found);
// Makes the restore mark's table as the structure gives it, where the archive lacks it,
// inside the transaction the caller holds; whether it was made in `made`. The server's
// error, none when done (a role that may not make tables is refused).
QSqlError addRestoreMarkTable(const QSqlDatabase& db, bool* made);

// Makes again, inside the transaction the caller holds, every index of the structure that
// the archive lacks or holds on other columns (an archive made by an earlier version, whose
// lists and searches then read more than they need); their names, as the script writes
// them, go to `made`. Rows are not touched. A table takes no writes while its index is
// made, and a desk's write still open holds the making back: past kSchemaWait
// (ArchiveWaits.h) the server refuses it (55P03). The server's error, none when done.
QSqlError updateServerIndexes(const QSqlDatabase& db, QStringList* made);

}  // namespace pelorin
