/*
 * Wraps a query on the archive's connection so that a statement whose connection was lost is run
 * once more on a new connection. prepare() keeps the text and whether it was prepared, exec() runs
 * only after a good prepare, and run() prepares and binds again after reconnecting. refused_ holds
 * the layer's own error, kept apart from the plain query's.
 */
#include "desk/core/archive/ArchiveQuery.h"

#include <QSqlField>
#include <QVariantList>

#include "desk/core/archive/ArchiveConnection.h"
#include "desk/core/archive/ArchiveHandles.h"
#include "desk/core/archive/ServerCauses.h"

namespace pelorin {

bool ArchiveQuery::ready() {
  // Cleared first so a refusal left by an earlier statement is not reported for this one.
  refused_ = QSqlError();
  return readyForStatement(db_, &refused_);
}

bool ArchiveQuery::again(const QSqlError& lost) {
  refused_ = reconnectArchive(db_);
  // A server that stopped answering, and does not answer a new connection either: told as
  // not answering.
  if (refused_.nativeErrorCode() == QLatin1String("08001") && (serverSilent(lost) || serverSilent(refused_)))
    refused_ = QSqlError(refused_.driverText(), refused_.databaseText(), QSqlError::ConnectionError,
                         serverSilentCode());
  return !refused_.isValid();
}

bool ArchiveQuery::prepare(const QString& sql) {
  // Kept so that run() can prepare the same text again after a reconnect.
  prepared_ = sql;
  preparedOk_ = ready() && query_.prepare(sql);
  // The server ended the connection before the statement reached it.
  if (!preparedOk_ && !refused_.isValid() && connectionLost(db_, query_.lastError()) && mayConnectAgain(db_))
    preparedOk_ = again(query_.lastError()) && query_.prepare(sql);
  // failed() always returns false; it only records a lost-connection code when one differs from
  // the query's error.
  return preparedOk_ || failed();
}

bool ArchiveQuery::prepareInsert(const QString& insert, const QString& keyField) {
  return prepare(insert + QStringLiteral(" RETURNING ") + keyField);
}

bool ArchiveQuery::exec() { return preparedOk_ && run(nullptr); }

bool ArchiveQuery::exec(const QString& sql) {
  prepared_.clear();
  preparedOk_ = true;
  return ready() && run(&sql);
}

bool ArchiveQuery::failed() {
  if (!refused_.isValid()) {
    const QSqlError error = query_.lastError();
    if (const QSqlError coded = withLostConnectionCode(db_, error);
        coded.nativeErrorCode() != error.nativeErrorCode())
      refused_ = coded;
  }
  return false;
}

bool ArchiveQuery::run(const QString* sql) {
  refused_ = QSqlError();
  if (sql ? query_.exec(*sql) : query_.exec()) return true;
  if (!connectionLost(db_, query_.lastError()) || !mayConnectAgain(db_)) return failed();
  // Lost between two actions: connected again, the statement runs once more.
  const QVariantList values = query_.boundValues();
  if (!again(query_.lastError())) return false;
  if (sql) return query_.exec(*sql) || failed();
  if (!query_.prepare(prepared_)) return failed();
  for (int i = 0; i < values.size(); ++i) query_.bindValue(i, values.at(i));
  return query_.exec() || failed();
}

QSqlRecord ArchiveQuery::record() const {
  QSqlRecord row = query_.record();
  // Only on the server are field names upper-cased; the file's record is returned unchanged.
  if (!isServer(db_)) return row;
  for (int i = 0; i < row.count(); ++i) {
    QSqlField field = row.field(i);
    field.setName(field.name().toUpper());
    row.replace(i, field);
  }
  return row;
}

qint64 ArchiveQuery::insertedKey() {
  // The key is 0 when the statement is inactive or returned no row; the query is finished in
  // either case.
  const qint64 key = query_.isActive() && query_.next() ? query_.value(0).toLongLong() : 0;
  query_.finish();
  return key;
}

}  // namespace pelorin
