#pragma once
// Which archive a connection reaches, and the drivers' own handles beneath Qt, for the few
// steps Qt offers no way to: the server's bulk copy and the state of its transaction,
// SQLite's prepared rows. Only the archive layer reaches beneath Qt.

#include <QSqlDatabase>

struct sqlite3;
typedef struct pg_conn PGconn;

namespace pelorin {

enum class ArchiveKind { File, Server };

ArchiveKind archiveKind(const QSqlDatabase& db);
inline bool isServer(const QSqlDatabase& db) { return archiveKind(db) == ArchiveKind::Server; }

// The archive's SQLite connection under QtSql; null when the driver is another.
sqlite3* sqliteHandle(const QSqlDatabase& db);

// The connection's libpq handle; null when `db` is no open connection of Qt's PostgreSQL
// driver.
PGconn* serverHandle(const QSqlDatabase& db);

}  // namespace pelorin
