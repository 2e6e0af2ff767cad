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
  QString schema;       // the schema looked in; empty when the search_path gives none

  bool empty() const { return archive.isEmpty() && others.isEmpty(); }
  // Every table of the archive, and nothing else.
  bool wholeArchive() const { return missing.isEmpty() && others.isEmpty(); }
};

// Reads what the database holds; the server's error, none when done.
QSqlError findServerTables(const QSqlDatabase& db, ServerTables* found);
// The clerk's text for a server database that does not hold the archive's tables and only
// them (wholeArchive): what was found, on which service, what to do. Empty when it does.
QString notWholeArchiveText(const ServerTables& found, const ServerPlace& place);

// The schema where the archive's tables are made, as the server chooses it: the first of the
// session's search_path (the service's options, the role's or the database's settings, the
// server's own) that exists and the role may use. What keeps the archive out of it.
struct SchemaFault {
  enum class Kind {
    None,
    Missing,      // none of the search_path's schemas exists: the first it names does not
    NotUsable,    // the first it names exists, but the role may not use it (no USAGE)
    NotWritable,  // the role may use the schema chosen, but not make tables in it (no CREATE)
  };
  Kind kind = Kind::None;
  QString schema;     // the schema at fault, as the server names it
  QString role;       // the connection's role
  QString setBy;      // where the search_path comes from (pg_settings.source: "client" for
                      // the connection's options, "user", "database", "default", ...)
  QString schemaSql;  // the schema and the role as SQL writes them (quote_ident), for a step
  QString roleSql;
};

// Reads what keeps the archive out of the search_path's schema; the server's error, none
// when done.
QSqlError findSchemaFault(const QSqlDatabase& db, SchemaFault* fault);
// The clerk's text for a search_path whose schema is missing, or closed to the role, where
// the archive is looked for; empty for any other fault (the desk makes no tables).
QString schemaFaultText(const SchemaFault& fault, const ServerPlace& place);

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
// Whether the connection's role may make that table as the install tool makes it: the role
// that owns the archive's tables, or one of its members (the table then goes to that owner).
// The owner in `owner`, the connection's role in `role`; the server's error, none when done.
QSqlError mayMakeRestoreMarkTable(const QSqlDatabase& db, bool* may, QString* owner, QString* role);
// Makes the restore mark's table as the structure gives it, where the archive lacks it,
// inside the transaction the caller holds; whether it was made in `made`. Made, it belongs to
// the owner of the archive's tables and every role may do on it what it may do on each of
// them (shareRestoreMarkTable): every desk reads the mark, whoever made it. The server's
// error, none when done (a role that may not make tables is refused).
QSqlError addRestoreMarkTable(const QSqlDatabase& db, bool* made);
// Grants on the restore mark's table what every one of the archive's tables grants a role
// (or everyone): reading, adding, changing, removing rows. Only what the connection's role
// may grant on it is granted; findRestoreMarkShortfall names what is left. The server's
// error, none when done.
QSqlError shareRestoreMarkTable(const QSqlDatabase& db);
// What the archive's tables all grant and the restore mark's table does not, one line per
// role ("ruolo (SELECT, INSERT)", "tutti" for everyone), in `lacking`; the table's owner in
// `owner`. The server's error, none when done.
QSqlError findRestoreMarkShortfall(const QSqlDatabase& db, QStringList* lacking, QString* owner);

// Makes again, inside the transaction the caller holds, every index of the structure that
// the archive lacks or holds on other columns (an archive made by an earlier version, whose
// lists and searches then read more than they need); their names, as the script writes
// them, go to `made`. Rows are not touched. A table takes no writes while its index is
// made, and a desk's write still open holds the making back: past kSchemaWait
// (ArchiveWaits.h) the server refuses it (55P03). The server's error, none when done.
QSqlError updateServerIndexes(const QSqlDatabase& db, QStringList* made);

}  // namespace pelorin
