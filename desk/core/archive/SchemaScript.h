#pragma once
// The archive's structure, in two SQL files built into the program: the file's
// (data/archive/schema.sql, here) and the server's, the same tables in the server's forms
// (data/archive/schema-server.sql, ServerSchema.h); a test reads both archives back and
// fails where they part. The tables' names stand here once more, by hand: a table added to
// the scripts is added to these lists too. From the scripts the install step
// (PelorinMakeArchive) makes the archive, the repair a fresh file the rows go into, and a
// backup of the server the archive file its rows are copied into.

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include "desk/core/context/Outcome.h"

namespace pelorin {

// Splits a script into statements: ';' ends a statement outside quotes, "--" starts a
// comment to the end of the line. Empty statements are dropped.
QStringList splitSqlStatements(const QString& script);

// The archive's tables, in the order the scripts make them: the same on both archives,
// each one's rows carried by every backup and restore, checked at the start.
const QStringList& archiveTableNames();
// The server archive's own table beside them: the restore's mark (ServerRestoreMark.h). No
// archive file has it, no backup carries it, and an archive made before it lacks it.
QString restoreMarkTableName();

// The file's structure script.
QString archiveSchema();

// An index as the installation's structure defines it.
struct SchemaIndex {
  QString name;
  QString sql;  // its CREATE statement
};

// Every index the built-in structure gives `table` (names matched without regard to
// case), in the order the script creates them.
QList<SchemaIndex> schemaIndexes(const QString& table);

// Runs every statement of a script on `db` inside one transaction.
// `failed` takes the archive's error of a statement that failed.
Outcome applySchema(QSqlDatabase& db, const QString& script, QSqlError* failed = nullptr);
// The same for a script file.
Outcome applySchemaFile(QSqlDatabase& db, const QString& schemaFile);

// Creates a new archive file from the script file (the built-in script when
// `schemaFile` is empty). Refuses to touch a file that exists. `failed` takes the archive's
// error where the archive refused (the cause a caller's own text gives).
Outcome createArchiveFile(const QString& archiveFile, const QString& schemaFile = QString(),
                          QSqlError* failed = nullptr);

}  // namespace pelorin
