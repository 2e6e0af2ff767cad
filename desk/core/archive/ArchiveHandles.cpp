/*
 * Tells the archive kinds apart by Qt driver name and unwraps each driver's native handle from the
 * QVariant Qt returns. The held type name is checked first, so a handle of another driver yields
 * null.
 */
#include "desk/core/archive/ArchiveHandles.h"

#include <QSqlDriver>
#include <QVariant>

namespace pelorin {

ArchiveKind archiveKind(const QSqlDatabase& db) {
  return db.driverName() == QLatin1String("QPSQL") ? ArchiveKind::Server : ArchiveKind::File;
}

sqlite3* sqliteHandle(const QSqlDatabase& db) {
  const QVariant handle = db.driver()->handle();
  if (qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(handle.data());
}

PGconn* serverHandle(const QSqlDatabase& db) {
  // A closed connection's handle is not used.
  if (!db.isOpen() || !db.driver()) return nullptr;
  const QVariant handle = db.driver()->handle();
  // Qt 6.4 names the type after libpq's struct; other versions after its typedef.
  const char* type = handle.typeName();
  if (!handle.isValid() || (qstrcmp(type, "pg_conn*") != 0 && qstrcmp(type, "PGconn*") != 0)) return nullptr;
  return *static_cast<PGconn* const*>(handle.data());
}

}  // namespace pelorin
