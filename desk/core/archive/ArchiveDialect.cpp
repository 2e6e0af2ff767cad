/*
 * Builds the SQL fragments that differ between SQLite and the server, chosen through isServer; on
 * the file the locking clauses are empty.
 */
#include "desk/core/archive/ArchiveDialect.h"

#include "desk/core/archive/ArchiveHandles.h"

namespace pelorin {

QString storedName(const QSqlDatabase& db, const QString& name) {
  return isServer(db) ? name.toLower() : name;
}

QString likePrefix(const QString& text) {
  QString pattern;
  pattern.reserve(text.size() + 1);
  for (const QChar c : text) {
    // For example, "5_%" becomes "5\_\%%".
    if (c == u'\\' || c == u'%' || c == u'_') pattern += u'\\';
    pattern += c;
  }
  return pattern + u'%';
}

QString likeEscaped(const QString& placeholder) {
  return QStringLiteral("LIKE %1 ESCAPE '\\'").arg(placeholder);
}

QString rowVersion(const QSqlDatabase& db) {
  return isServer(db) ? QStringLiteral("CAST(xmin AS text)") : QStringLiteral("NULL");
}

// The short wait is the transaction's lock_timeout: the program's bound (ArchiveTransaction.h).
QString lockedForWrite(const QSqlDatabase& db, bool briefly) {
  if (!isServer(db)) return {};
  // Plain FOR UPDATE waits up to the transaction's lock_timeout; NOWAIT fails at once with 55P03.
  return briefly ? QStringLiteral(" FOR UPDATE") : QStringLiteral(" FOR UPDATE NOWAIT");
}

QString lockedSkippingHeld(const QSqlDatabase& db, const QString& alias) {
  return isServer(db) ? QStringLiteral(" FOR UPDATE OF %1 SKIP LOCKED").arg(alias) : QString();
}

// The server's "lock not available".
bool rowHeldByAnother(const QSqlError& error) { return error.nativeErrorCode() == QLatin1String("55P03"); }

}  // namespace pelorin
