/*
 * Each write (insert, update, remove) builds the driver's own statement for the record and runs it
 * inside writeOnce, passing the row it leaves as proof where a key is known, then folds the
 * outcome into error_ and meanwhile_ through written(). An update first holds the row through
 * HeldRow, comparing the fields the list read, and only then runs its statement. A statement that
 * meets no row records Gone or GoneBeforeDelete. meanwhile_ is reset at the start of each call.
 */
#include "desk/core/archive/ListRowWrite.h"

#include <QSqlDriver>
#include <QStringList>

#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/HeldRow.h"

namespace pelorin {

namespace {

QSqlError noRowAsRead() {
  return QSqlError(QStringLiteral("the row was changed or removed by another session since it was read"),
                   QString(), QSqlError::TransactionError);
}

}  // namespace

// The default case covers Changed, and None too.
QString rowMeanwhileText(RowMeanwhile why) {
  switch (why) {
    case RowMeanwhile::Gone:
      return QStringLiteral(
          "La riga non è stata salvata: nel frattempo un altro utente l'ha eliminata dall'archivio.\r"
          "L'elenco mostra ora le righe come sono nell'archivio.");
    case RowMeanwhile::GoneBeforeDelete:
      return QStringLiteral(
          "La riga era già stata eliminata da un altro utente.\rL'elenco mostra ora le righe come sono "
          "nell'archivio.");
    default:
      return QStringLiteral(
          "La riga non è stata salvata: nel frattempo un altro utente l'ha modificata.\rL'elenco mostra "
          "ora la riga com'è nell'archivio: ripetere la modifica, se serve ancora.");
  }
}

// No hold and no noRow pointer are used here, so meanwhile_ stays None for an insert.
ArchiveWrite ListRowWrite::insert(const QSqlRecord& values) {
  meanwhile_ = RowMeanwhile::None;
  const QString sql = statement(QSqlDriver::InsertStatement, values, QSqlRecord());
  QSqlError error;
  const ArchiveWrite write = writeOnce(
      db_, [&] { return run(sql, values, QSqlRecord(), nullptr); }, &error, rowLeft(values));
  return written(write, error);
}

ArchiveWrite ListRowWrite::update(const QSqlRecord& values, const QSqlRecord& key, const QSqlRecord& asRead) {
  meanwhile_ = RowMeanwhile::None;
  const QString sql = statement(QSqlDriver::UpdateStatement, values, key);
  QSqlError error;
  const ArchiveWrite write = writeOnce(
      db_,
      [&] {
        // The hold runs inside the same writeOnce callback as the statement, so the row stays held
        // until the update is run.
        if (const QSqlError refused = holdAsRead(key, asRead); refused.isValid()) return refused;
        bool noRow = false;
        const QSqlError failed = run(sql, values, key, &noRow);
        // The row was held as read, yet the update touched nothing: it counts as gone.
        if (noRow) meanwhile_ = RowMeanwhile::Gone;
        return failed;
      },
      &error, rowLeft(key));
  return written(write, error);
}

ArchiveWrite ListRowWrite::remove(const QSqlRecord& key) {
  meanwhile_ = RowMeanwhile::None;
  const QString sql = statement(QSqlDriver::DeleteStatement, QSqlRecord(), key);
  QSqlError error;
  // No rowLeft is passed, because a delete leaves no row to find afterwards.
  const ArchiveWrite write = writeOnce(
      db_,
      [&] {
        bool noRow = false;
        const QSqlError failed = run(sql, QSqlRecord(), key, &noRow);
        if (noRow) meanwhile_ = RowMeanwhile::GoneBeforeDelete;
        return failed;
      },
      &error);
  return written(write, error);
}

WrittenRow ListRowWrite::rowLeft(const QSqlRecord& record) const {
  // A record without the key field's value gives an empty WrittenRow.
  if (keyField_.isEmpty() || !record.contains(keyField_) || record.isNull(keyField_)) return {};
  return WrittenRow{table_, keyField_, record.value(keyField_)};
}

ArchiveWrite ListRowWrite::written(ArchiveWrite write, const QSqlError& error) {
  // The error is kept only when the write was not done.
  error_ = write == ArchiveWrite::Done ? QSqlError() : error;
  // Any outcome other than NotDone clears meanwhile_, so it explains only a refused write.
  if (write != ArchiveWrite::NotDone) meanwhile_ = RowMeanwhile::None;
  return write;
}

// As the table model writes a row: the values that are written, then the key's (a key
// without a value is matched by IS NULL, unbound).
QString ListRowWrite::statement(int type, const QSqlRecord& values, const QSqlRecord& key) const {
  const QSqlDriver* driver = db_.driver();
  // Placeholders are positional, so run() binds the values first and then the key, in this same
  // order.
  QString sql = driver->sqlStatement(QSqlDriver::StatementType(type), table_, values, true);
  // An empty statement (no generated field) stays empty, and run() refuses it.
  if (type != QSqlDriver::InsertStatement && !sql.isEmpty())
    sql += QLatin1Char(' ') + driver->sqlStatement(QSqlDriver::WhereStatement, table_, key, true);
  return sql;
}

QSqlError ListRowWrite::run(const QString& sql, const QSqlRecord& values, const QSqlRecord& key,
                            bool* noRow) const {
  if (sql.isEmpty())
    return QSqlError(QStringLiteral("nessun campo da scrivere"), QString(), QSqlError::StatementError);
  ArchiveQuery q(db_);
  const bool prepared = q.prepare(sql);
  for (int i = 0; i < values.count(); ++i)
    if (values.isGenerated(i)) q.addBindValue(values.value(i));
  for (int i = 0; i < key.count(); ++i)
    if (key.isGenerated(i) && !key.isNull(i)) q.addBindValue(key.value(i));
  if (!(prepared && q.exec())) return q.lastError();
  // Without a noRow pointer, zero rows never counts as a refusal. A count of -1 (unknown) counts
  // as a row met.
  if (!noRow || q.numRowsAffected() != 0) return {};
  *noRow = true;
  return noRowAsRead();
}

// The row's other fields as the list read them are compared: a row written again with the
// same values is as read, as the list cannot tell.
QSqlError ListRowWrite::holdAsRead(const QSqlRecord& key, const QSqlRecord& asRead) {
  // HeldRow finds its row by one key field only.
  if (key.count() != 1)
    return QSqlError(QStringLiteral("la riga non ha un solo campo chiave"), QString(),
                     QSqlError::StatementError);
  // A row with a null key cannot be found by its key, so it is treated as gone.
  if (key.isNull(0)) {
    meanwhile_ = RowMeanwhile::Gone;
    return noRowAsRead();
  }
  QStringList fields;
  // The key fields are left out of the comparison, since the row is found by them.
  for (int i = 0; i < asRead.count(); ++i)
    if (const QString name = asRead.fieldName(i); !name.isEmpty() && !key.contains(name)) fields << name;
  // A list of its keys alone: the row is as read while it is there.
  if (fields.isEmpty()) return {};
  HeldRow row(db_, table_, key.fieldName(0), fields);
  // HeldRow keys are qint64, so the key is read as a number.
  row.shown(key.value(0).toLongLong(), asRead);
  switch (row.hold(HeldRow::Wait::Bounded)) {
    case HeldRow::Found::AsRead: return {};
    case HeldRow::Found::Changed: meanwhile_ = RowMeanwhile::Changed; return noRowAsRead();
    case HeldRow::Found::Gone: meanwhile_ = RowMeanwhile::Gone; return noRowAsRead();
    // Here meanwhile_ stays None, and the archive's own error is returned.
    case HeldRow::Found::HeldByAnother:
    case HeldRow::Found::Failed: break;
  }
  return row.error();
}

}  // namespace pelorin
