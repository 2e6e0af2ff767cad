#include "desk/core/archive/ArchiveDialect.h"

#include <QSqlQuery>
#include <QtDebug>

#include "desk/core/archive/ArchiveQuery.h"

namespace pelorin {

ArchiveKind archiveKind(const QSqlDatabase& db) {
  return db.driverName() == QLatin1String("QPSQL") ? ArchiveKind::Server : ArchiveKind::File;
}

QString storedName(const QSqlDatabase& db, const QString& name) {
  return isServer(db) ? name.toLower() : name;
}

QString likePrefix(const QString& text) {
  QString pattern;
  pattern.reserve(text.size() + 1);
  for (const QChar c : text) {
    if (c == u'\\' || c == u'%' || c == u'_') pattern += u'\\';
    pattern += c;
  }
  return pattern + u'%';
}

QString likeEscaped(const QString& placeholder) {
  return QStringLiteral("LIKE %1 ESCAPE '\\'").arg(placeholder);
}

QString unchangedField(const QSqlDatabase& db, const QString& field, const QString& placeholder) {
  return (isServer(db) ? QStringLiteral("%1 IS NOT DISTINCT FROM %2") : QStringLiteral("%1 IS %2"))
      .arg(field, placeholder);
}

QString rowVersion(const QSqlDatabase& db) {
  return isServer(db) ? QStringLiteral("CAST(xmin AS text)") : QStringLiteral("NULL");
}

QString lockedForWrite(const QSqlDatabase& db) {
  return isServer(db) ? QStringLiteral(" FOR UPDATE NOWAIT") : QString();
}

QString lockedSkippingHeld(const QSqlDatabase& db, const QString& alias) {
  return isServer(db) ? QStringLiteral(" FOR UPDATE OF %1 SKIP LOCKED").arg(alias) : QString();
}

// The server's "lock not available".
bool rowHeldByAnother(const QSqlError& error) { return error.nativeErrorCode() == QLatin1String("55P03"); }

qint64 reserveKey(const QSqlDatabase& db, const QString& table, const QString& keyField, QSqlError* error) {
  if (!isServer(db)) return 0;
  ArchiveQuery q(db);
  q.prepare(QStringLiteral("SELECT nextval(pg_get_serial_sequence(?, ?))"));
  q.addBindValue(table.toLower());
  q.addBindValue(keyField.toLower());
  if (q.exec() && q.next()) return q.value(0).toLongLong();
  if (error) *error = q.lastError();
  return 0;
}

void refreshListStatistics(const QSqlDatabase& db) {
  if (!isServer(db)) return;
  QSqlQuery analyze(db);
  // A maintenance statement: the server prepares none.
  if (!analyze.exec(QStringLiteral("ANALYZE PACCHETTI, ORVEL, UIU, DM, SC")))
    qWarning() << "ANALYZE:" << analyze.lastError().text();
}

}  // namespace pelorin
