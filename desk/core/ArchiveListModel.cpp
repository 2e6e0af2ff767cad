/*
 * Extends a QSqlTableModel over one archive table with a key field and an optional sort field.
 * Rows are ordered by the sort field, then the key. The select can be narrowed to the key plus
 * chosen columns. Rows can be found by key, even ones not yet fetched. archiveChangeStamp joins a
 * connection identity, SQLite change counters and file metadata into one string, which differs
 * whenever any of them does.
 */
#include "desk/core/ArchiveListModel.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>

namespace pelorin {

namespace {

// Names go through the driver's escaping, so table and field names are always quoted as
// identifiers.
QString escapedTable(const QSqlTableModel& m) {
  return m.database().driver()->escapeIdentifier(m.tableName(), QSqlDriver::TableName);
}

QString escapedField(const QSqlTableModel& m, const QString& field) {
  return escapedTable(m) + QLatin1Char('.') + m.database().driver()->escapeIdentifier(field, QSqlDriver::FieldName);
}

// Gives an empty string when the query fails or returns no row.
QString firstValue(const QSqlDatabase& db, const QString& sql) {
  QSqlQuery q(db);
  return q.exec(sql) && q.next() ? q.value(0).toString() : QString();
}

}  // namespace

// Only stores the names. orderByClause, selectStatement and rowOfKey read them when the model next
// selects.
void ArchiveListModel::setList(const QString& table, const QString& keyField, const QString& sortField) {
  setTable(table);
  keyField_ = keyField;
  sortField_ = sortField;
}

QString ArchiveListModel::orderByClause() const {
  if (keyField_.isEmpty()) return QSqlTableModel::orderByClause();
  QStringList fields;
  // A sort field equal to the key is skipped, so the key appears once. The key always comes last
  // as a tie-break, e.g. ORDER BY "T"."NAME" ASC, "T"."ID" ASC.
  if (!sortField_.isEmpty() && sortField_ != keyField_) fields << escapedField(*this, sortField_) + QStringLiteral(" ASC");
  fields << escapedField(*this, keyField_) + QStringLiteral(" ASC");
  return QStringLiteral("ORDER BY ") + fields.join(QStringLiteral(", "));
}

QString ArchiveListModel::selectStatement() const {
  if (fields_.isEmpty()) return QSqlTableModel::selectStatement();
  // The key column always comes first, and listed fields equal to it are skipped.
  QStringList columns{escapedField(*this, keyField_)};
  for (const QString& f : fields_)
    if (f != keyField_) columns << escapedField(*this, f);
  QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                escapedTable(*this);
  if (!filter().isEmpty()) sql += QStringLiteral(" WHERE ") + filter();
  return sql + QLatin1Char(' ') + orderByClause();
}

int ArchiveListModel::appendRow() {
  while (canFetchMore()) fetchMore();
  const int row = rowCount();
  return insertRow(row) ? row : -1;
}

bool ArchiveListModel::endReading() {
  // Returns false when every row was already read. Otherwise it finishes the model's query so the
  // statement stops reading.
  if (!canFetchMore()) return false;
  QSqlQuery reading = query();
  reading.finish();
  return true;
}

qint64 ArchiveListModel::keyAt(int row) const {
  // Rows out of range give 0, so a key of 0 cannot be told from no row.
  if (row < 0 || row >= rowCount()) return 0;
  return index(row, fieldIndex(keyField_)).data(Qt::EditRole).toLongLong();
}

int ArchiveListModel::rowOfKey(qint64 key) {
  // The row's place in the list's own order, counted by the archive.
  QSqlQuery q(database());
  const QString where = filter().isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter();
  // row_number over the list's own ORDER BY, minus 1, gives the 0-based row: a key in third place
  // gives n = 2.
  q.prepare(QStringLiteral("SELECT n FROM (SELECT %1 AS k, row_number() OVER (%2) - 1 AS n FROM %3%4) WHERE k = ?")
                .arg(escapedField(*this, keyField_), orderByClause(), escapedTable(*this), where));
  q.addBindValue(key);
  const int row = q.exec() && q.next() ? q.value(0).toInt() : -1;
  q.finish();
  if (row >= 0) {
    while (row >= rowCount() && canFetchMore()) fetchMore();
    if (keyAt(row) == key) return row;
  }
  // The archive changed since the list was read, or a row is pending: the rows read decide.
  for (int r = 0; r < rowCount(); ++r)
    if (keyAt(r) == key) return r;
  return -1;
}

QString archiveChangeStamp(const QSqlDatabase& db) {
  QStringList parts;
  const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
  // The driver handle is read as a pointer, whose value tells one connection from another; 0 when
  // there is no valid handle.
  parts << QString::number(handle.isValid() ? reinterpret_cast<quintptr>(*static_cast<void* const*>(handle.constData()))
                                            : 0);
  // In SQLite, total_changes counts this connection's writes, and data_version changes when
  // another connection commits.
  parts << firstValue(db, QStringLiteral("SELECT total_changes()"))
        << firstValue(db, QStringLiteral("PRAGMA data_version"));
  const QFileInfo file(db.databaseName());
  // Size, modification time and metadata-change time show a file replaced or rewritten outside any
  // connection.
  parts << QString::number(file.size())
        << QString::number(file.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch())
        << QString::number(file.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch());
  return parts.join(QLatin1Char('/'));
}

}  // namespace pelorin
