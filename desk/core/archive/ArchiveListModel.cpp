#include "desk/core/archive/ArchiveListModel.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <algorithm>
#include <cmath>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "desk/core/archive/ArchiveConnection.h"
#include "desk/core/archive/ArchiveDialect.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveHandles.h"
#include "desk/core/archive/ArchiveListPages.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ListRowWrite.h"
#include "desk/core/context/Messages.h"

namespace pelorin {

namespace {

QString escapedTable(const QSqlTableModel& m) {
  return m.database().driver()->escapeIdentifier(m.tableName(), QSqlDriver::TableName);
}

QString escapedField(const QSqlTableModel& m, const QString& field) {
  return escapedTable(m) + QLatin1Char('.') +
         m.database().driver()->escapeIdentifier(storedName(m.database(), field), QSqlDriver::FieldName);
}

// A key for a row about to be added to `table` through a grid: on the server it is taken
// from the key's own counter now (never given twice), so the row carries it from the
// start, as the file's rows get theirs at the insert. 0 on the file, or when the counter
// could not be read (`error` then says why).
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

using Values = ListValues;

QString firstValue(const QSqlDatabase& db, const QString& sql, QSqlError* error = nullptr) {
  ArchiveQuery q(db);
  if (q.exec(sql) && q.next()) return q.value(0).toString();
  if (error && q.lastError().isValid()) *error = q.lastError();
  return {};
}

}  // namespace

ArchiveListModel::ArchiveListModel(const QSqlDatabase& db, QObject* parent) : QSqlTableModel(parent, db) {
  // A row added on the server takes its key now: the table model reads a row back by its
  // key once written, and asks the file alone for the key it gave.
  connect(this, &QSqlTableModel::primeInsert, this, [this](int, QSqlRecord& record) {
    QSqlError error;
    if (const qint64 key = reserveKey(database(), tableName(), keyField_, &error); key > 0) {
      record.setValue(keyField_, key);
      record.setGenerated(keyField_, true);
    }
  });
}

void ArchiveListModel::setList(const QString& table, const QString& keyField, const QString& sortField) {
  setTable(storedName(database(), table));
  keyField_ = keyField;
  order_ = sortField.isEmpty() ? QStringList() : QStringList{sortField};
}

void ArchiveListModel::setFilter(const QString& filter, const Values& values) {
  // The table model would read a list on screen again at once: it is read at select().
  settingFilter_ = true;
  QSqlTableModel::setFilter(filter);
  settingFilter_ = false;
  values_ = values;
}

void ArchiveListModel::setFilter(const QString& filter) { setFilter(filter, {}); }

bool ArchiveListModel::run(ArchiveQuery& query, const QString& sql, const Values& more) const {
  return runWithValues(query, sql, values_ + more);
}

QString ArchiveListModel::orderByClause() const { return orderBy(false); }

QString ArchiveListModel::orderBy(bool reversed) const {
  if (keyField_.isEmpty()) return QSqlTableModel::orderByClause();
  QStringList fields;
  // Empty values first, as the file sorts them; the server puts them last. Reversed,
  // they come last on both.
  const bool server = isServer(database());
  const QString ascending = reversed ? (server ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" DESC"))
                                     : (server ? QStringLiteral(" ASC NULLS FIRST") : QStringLiteral(" ASC"));
  for (const QString& f : order_)
    if (f != keyField_) fields << escapedField(*this, f) + ascending;
  fields << escapedField(*this, keyField_) + (reversed ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
  return QStringLiteral("ORDER BY ") + fields.join(QStringLiteral(", "));
}

// The table model's own reading of the list only learns its fields, the rows come by
// pages; a single row read again after an edit is read whole.
QString ArchiveListModel::selectStatement() const {
  return selecting_ ? listStatement(false) + QStringLiteral(" LIMIT 0") : listStatement(true);
}

QString ArchiveListModel::listStatement(bool filtered, bool reversed) const {
  QStringList columns;
  if (fields_.isEmpty()) {
    const QSqlRecord all = database().record(tableName());
    for (int i = 0; i < all.count(); ++i) columns << escapedField(*this, all.fieldName(i));
  } else {
    columns << escapedField(*this, keyField_);
    for (const QString& f : fields_)
      if (f != keyField_) columns << escapedField(*this, f);
  }
  if (columns.isEmpty()) return {};
  QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                escapedTable(*this);
  if (filtered && !filter().isEmpty()) sql += QStringLiteral(" WHERE ") + filter();
  return sql + QLatin1Char(' ') + orderBy(reversed);
}

int ArchiveListModel::appendRow() {
  while (canFetchMore()) fetchMore();
  const int row = rowCount();
  return insertRow(row) ? row : -1;
}

ArchiveWrite ArchiveListModel::post() {
  meanwhile_ = RowMeanwhile::None;
  written_ = ArchiveWrite::NotDone;
  if (submitAll()) return ArchiveWrite::Done;
  if (changedMeanwhile()) {
    // The list shows the archive's rows again; an edit strategy of one row at a time
    // holds no other edit to lose.
    revertAll();
    select();
    emit rowChangedMeanwhile(rowMeanwhileText(meanwhile_));
    return ArchiveWrite::NotDone;
  }
  const QSqlError error = lastError();
  const ArchiveWrite written = written_;
  // Written, but not read back (the connection lost after the commit's answer, say): done.
  if (written == ArchiveWrite::Done) {
    revertAll();
    select();
    return written;
  }
  if (written == ArchiveWrite::DiskUnconfirmed || written == ArchiveWrite::Unknown) {
    revertAll();
    select();
    emit writeUnconfirmed(written, error);
    return written;
  }
  return ArchiveWrite::NotDone;
}

bool ArchiveListModel::submit() {
  if (editStrategy() == OnManualSubmit) return true;
  if (post() != ArchiveWrite::NotDone) return true;
  if (!changedMeanwhile()) emit submitRefused(lastError());
  return false;
}

ArchiveListModel::~ArchiveListModel() = default;

bool ArchiveListModel::select() { return settingFilter_ || (readAgain() && showRead()); }

// The fields, the count and the first page, each read to its end, before anything shown is
// let go of.
bool ArchiveListModel::readAgain() {
  read_.reset();
  // The count first: it meets a connection lost (and made again) as every statement does,
  // where the fields would only come back empty.
  ArchiveQuery count(database());
  const QString where = filter().isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter();
  if (!run(count, QStringLiteral("SELECT COUNT(*) FROM ") + escapedTable(*this) + where) || !count.next()) {
    setLastError(count.lastError());
    return false;
  }
  const int rows = count.value(0).toInt();
  count.finish();
  const QString fieldsOnly = listStatement(false);
  ArchiveQuery fields(database());
  if (fieldsOnly.isEmpty() || !fields.exec(fieldsOnly + QStringLiteral(" LIMIT 0"))) {
    setLastError(fields.lastError().isValid()
                     ? fields.lastError()
                     : QSqlError(QStringLiteral("tabella %1 non letta").arg(tableName()), QString(),
                                 QSqlError::StatementError));
    return false;
  }
  // The names as the archive stores them (lower case on the server): the model writes its
  // rows back by them.
  QSqlQuery stored = fields.takeRows();
  const QSqlRecord record = stored.record();
  stored.finish();
  const QString backward = keyField_.isEmpty() ? QString() : listStatement(true, true);
  auto read =
      std::make_unique<PagedListResult>(database(), listStatement(true), backward, values_, record, rows,
                                        [this](const QSqlError& error) { emit rowsNotRead(error); });
  if (!read->readFirstPage()) {
    setLastError(read->error());
    return false;
  }
  read_ = std::move(read);
  return true;
}

// The table model's own reading only learns its fields: should it fail, the rows read are
// shown all the same, and the failure is told.
bool ArchiveListModel::showRead() {
  if (!read_) return false;
  paged_ = nullptr;
  selecting_ = true;
  const bool selected = QSqlTableModel::select();
  selecting_ = false;
  const QSqlError error = lastError();
  paged_ = read_.release();
  QSqlQueryModel::setQuery(QSqlQuery(paged_));
  if (!selected) setLastError(error);
  return selected;
}

bool ArchiveListModel::selectRow(int row) {
  if (QSqlError error; !readyForStatement(database(), &error)) {
    setLastError(error);
    return false;
  }
  return QSqlTableModel::selectRow(row);
}

bool ArchiveListModel::endReading() {
  if (paged_ && query().result() == paged_) paged_->dropPages();
  return false;
}

bool ArchiveListModel::insertRowIntoTable(const QSqlRecord& values) {
  if (!isServer(database())) {
    QSqlError error;
    written_ = writeOnce(
        database(), [&] { return QSqlTableModel::insertRowIntoTable(values) ? QSqlError() : lastError(); },
        &error);
    if (written_ == ArchiveWrite::Done) return true;
    setLastError(error);
    return false;
  }
  QSqlRecord written = values;
  emit beforeInsert(written);
  ListRowWrite write(database(), tableName(), keyField_);
  return wrote(write, write.insert(written));
}

bool ArchiveListModel::updateRowInTable(int row, const QSqlRecord& values) {
  QSqlRecord written = values;
  emit beforeUpdate(row, written);
  ListRowWrite write(database(), tableName(), keyField_);
  return wrote(write, write.update(written, primaryValues(row), valuesAsRead(row)));
}

bool ArchiveListModel::deleteRowFromTable(int row) {
  emit beforeDelete(row);
  ListRowWrite write(database(), tableName(), keyField_);
  return wrote(write, write.remove(primaryValues(row)));
}

bool ArchiveListModel::wrote(const ListRowWrite& write, ArchiveWrite written) {
  written_ = written;
  if (written == ArchiveWrite::Done) return true;
  meanwhile_ = write.meanwhile();
  setLastError(write.error());
  return false;
}

// The table model keeps the values a row had before its first edit, but hands out only
// its key's: with no key named it hands out every field.
QSqlRecord ArchiveListModel::valuesAsRead(int row) {
  const QSqlIndex key = primaryKey();
  setPrimaryKey(QSqlIndex());
  const QSqlRecord read = primaryValues(row);
  setPrimaryKey(key);
  return read;
}

namespace {

bool isWholeNumber(QMetaType type) {
  switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return true;
    default: return false;
  }
}

// The number a typed text stands for: nothing when it is none.
std::optional<QVariant> typedNumber(const QString& typed, bool whole) {
  const QString text = typed.trimmed();
  if (text.isEmpty()) return QVariant();
  bool ok = false;
  if (whole) {
    const qlonglong n = text.toLongLong(&ok);
    return ok ? std::optional<QVariant>(n) : std::nullopt;
  }
  if (text.count(u',') + text.count(u'.') > 1) return std::nullopt;
  const double d = QString(text).replace(u',', u'.').toDouble(&ok);
  return ok && std::isfinite(d) ? std::optional<QVariant>(d) : std::nullopt;
}

}  // namespace

bool ArchiveListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const QMetaType type = record().field(index.column()).metaType();
  const bool whole = isWholeNumber(type);
  if (role != Qt::EditRole || !index.isValid() || value.typeId() != QMetaType::QString ||
      !(whole || type.id() == QMetaType::Double))
    return QSqlTableModel::setData(index, value, role);
  const std::optional<QVariant> number = typedNumber(value.toString(), whole);
  if (!number) {
    emit valueRefused(
        QStringLiteral("Nella colonna \"%1\" va scritto un numero%2: \"%3\" non lo è.\rCorreggere il valore.")
            .arg(headerData(index.column(), Qt::Horizontal).toString(),
                 whole ? QStringLiteral(" intero") : QString(), value.toString()));
    return false;
  }
  return QSqlTableModel::setData(index, *number, role);
}

QVariant ArchiveListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  const QVariant header = QSqlTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole &&
      header.toString() == record().fieldName(section))
    return header.toString().toUpper();
  return header;
}

qint64 ArchiveListModel::keyAt(int row) const {
  if (row < 0 || row >= rowCount()) return 0;
  return index(row, fieldIndex(keyField_)).data(Qt::EditRole).toLongLong();
}

int ArchiveListModel::rowOfKey(qint64 key) {
  // The row's place in the list's own order, counted by the archive.
  ArchiveQuery q(database());
  const QString where = filter().isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter();
  const QString sql = QStringLiteral(
                          "SELECT n FROM (SELECT %1 AS k, row_number() OVER (%2) - 1 AS n FROM %3%4) AS "
                          "ordered WHERE k = :listKey")
                          .arg(escapedField(*this, keyField_), orderByClause(), escapedTable(*this), where);
  const int row = run(q, sql, {{QStringLiteral(":listKey"), key}}) && q.next() ? q.value(0).toInt() : -1;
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

QString archiveChangeStamp(const QSqlDatabase& db, QSqlError* error) {
  QStringList parts;
  const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
  parts << QString::number(
      handle.isValid() ? reinterpret_cast<quintptr>(*static_cast<void* const*>(handle.constData())) : 0);
  // The server's next transaction number moves with every write of any session; the
  // session's own number with a new connection.
  if (isServer(db))
    return (parts << firstValue(db,
                                QStringLiteral("SELECT pg_backend_pid() || '/' || "
                                               "pg_snapshot_xmax(pg_current_snapshot())"),
                                error))
        .join(QLatin1Char('/'));
  parts << firstValue(db, QStringLiteral("SELECT total_changes()"))
        << firstValue(db, QStringLiteral("PRAGMA data_version"));
  const QFileInfo file(db.databaseName());
  parts << QString::number(file.size())
        << QString::number(file.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch())
        << QString::number(file.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch());
  return parts.join(QLatin1Char('/'));
}

void ArchiveListModel::tellRowsNotRead(const QString& list, Messages* messages) {
  connect(
      this, &ArchiveListModel::rowsNotRead, this,
      [list, messages](const QSqlError& error) {
        if (messages)
          messages->error(
              QStringLiteral(
                  "%1 non è stato letto tutto dall'archivio: mostra solo le righe lette finora.\r%2")
                  .arg(list, archiveFailureMessage(error)));
      },
      Qt::QueuedConnection);
}

QString listNotReadText(const QString& list, const QSqlError& error, int rowsShown) {
  if (rowsShown == 0)
    return QStringLiteral("%1 non è stato letto dall'archivio.\r%2").arg(list, archiveFailureMessage(error));
  return QStringLiteral(
             "%1 non è stato letto di nuovo dall'archivio: mostra ancora le righe lette prima, che "
             "potrebbero non essere aggiornate.\r%2")
      .arg(list, archiveFailureMessage(error));
}

}  // namespace pelorin
