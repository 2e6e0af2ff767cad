#include "desk/core/archive/ArchiveQuery.h"

#include <QVariantList>

#include "desk/core/archive/ArchiveConnection.h"

namespace pelorin {

bool ArchiveQuery::ready() {
  refused_ = QSqlError();
  return readyForStatement(db_, &refused_);
}

bool ArchiveQuery::again() {
  refused_ = reconnectArchive(db_);
  return !refused_.isValid();
}

bool ArchiveQuery::prepare(const QString& sql) {
  prepared_ = sql;
  preparedOk_ = ready() && QSqlQuery::prepare(sql);
  // The server ended the connection before the statement reached it.
  if (!preparedOk_ && !refused_.isValid() && connectionLost(db_, QSqlQuery::lastError()) &&
      !transactionOpen(db_))
    preparedOk_ = again() && QSqlQuery::prepare(sql);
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
    const QSqlError error = QSqlQuery::lastError();
    if (const QSqlError coded = withLostConnectionCode(db_, error);
        coded.nativeErrorCode() != error.nativeErrorCode())
      refused_ = coded;
  }
  return false;
}

bool ArchiveQuery::run(const QString* sql) {
  refused_ = QSqlError();
  if (sql ? QSqlQuery::exec(*sql) : QSqlQuery::exec()) return true;
  if (!connectionLost(db_, QSqlQuery::lastError()) || transactionOpen(db_)) return failed();
  // Lost between two actions: connected again, the statement runs once more.
  const QVariantList values = boundValues();
  if (!again()) return false;
  if (sql) return QSqlQuery::exec(*sql) || failed();
  if (!QSqlQuery::prepare(prepared_)) return failed();
  for (int i = 0; i < values.size(); ++i) bindValue(i, values.at(i));
  return QSqlQuery::exec() || failed();
}

qint64 ArchiveQuery::insertedKey() {
  const qint64 key = isActive() && next() ? value(0).toLongLong() : 0;
  finish();
  return key;
}

}  // namespace pelorin
