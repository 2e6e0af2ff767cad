#pragma once
// The archive's structure lives in one SQL file (data/archive/schema.sql, built into
// the program); the install step and the archive repair build a fresh archive from it.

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

// The installation's structure script, built into the program (the repair makes a
// fresh archive from it).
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
