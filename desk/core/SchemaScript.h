#pragma once
// The archive's structure lives in one SQL file (data/archive/schema.sql, installed
// beside the program); the install step and the archive repair build a fresh archive
// from it.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "desk/core/Outcome.h"

namespace pelorin {

// Splits a script into statements: ';' ends a statement outside quotes, "--" starts a
// comment to the end of the line. Empty statements are dropped.
QStringList splitSqlStatements(const QString& script);

// Runs every statement of the script file on `db` inside one transaction.
Outcome applySchemaFile(QSqlDatabase& db, const QString& schemaFile);

// Creates a new archive file from the script. Refuses to touch a file that exists.
Outcome createArchiveFile(const QString& archiveFile, const QString& schemaFile);

}  // namespace pelorin
