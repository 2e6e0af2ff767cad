#include "desk/core/archive/ServerPieces.h"

#include <libpq-fe.h>

#include <QElapsedTimer>

#include <limits>
#include <vector>

#include "desk/core/archive/ArchiveConnection.h"
#include "desk/core/archive/ArchiveErrorCode.h"
#include "desk/core/archive/ArchiveHandles.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ServerCauses.h"
#include "desk/core/archive/ServerCopy.h"
#include "desk/core/archive/ServerSettings.h"

namespace pelorin {

namespace {

// A row whose values take more than this goes with its largest values apart: the rest of
// the row still fits a piece beside others.
constexpr qsizetype kRowBytes = ServerPieces::kPieceBytes / 2;
// One part of a value sent apart: its statement, the part's bytes as they are, fits a piece.
constexpr qsizetype kPartBytes = ServerPieces::kPieceBytes - 1024;

// The deletions' pieces: the rows of the first, and the time each aims at (its rows grow while
// a piece takes far less, and shrink when one takes more).
constexpr qlonglong kFirstRows = 500;
constexpr qlonglong kFewestRows = 20;
constexpr qlonglong kMostRows = 20000;
constexpr qint64 kPieceMs = 100;

bool isBytes(const QVariant& value) { return !value.isNull() && value.typeId() == QMetaType::QByteArray; }
// What may go apart from its row: bytes, or a text.
bool isLarge(const QVariant& value) {
  return isBytes(value) || (!value.isNull() && value.typeId() == QMetaType::QString);
}

// A statement of libpq's with its values as they are (bytes unescaped): the server's error,
// coded as the layer codes it (a lost connection's, the time limit's); none when done.
QSqlError runRaw(const QSqlDatabase& db, const char* sql, const QList<QByteArray>& values,
                 const QList<int>& binary, QByteArray* answer = nullptr) {
  PGconn* conn = serverHandle(db);
  if (!conn)
    return QSqlError(QString(), QStringLiteral("the connection is closed"), QSqlError::ConnectionError,
                     QStringLiteral("08003"));
  std::vector<const char*> data;
  std::vector<int> lengths;
  for (const QByteArray& v : values) {
    data.push_back(v.constData());
    lengths.push_back(int(v.size()));
  }
  PGresult* result = PQexecParams(conn, sql, int(values.size()), nullptr, data.data(), lengths.data(),
                                  binary.constData(), 0);
  const ExecStatusType status = PQresultStatus(result);
  QSqlError error;
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    QString state = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
    const QString text =
        QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)).trimmed();
    if (state.isEmpty() && PQstatus(conn) == CONNECTION_BAD) {
      state = serverCodeInText(text);
      if (state.isEmpty()) state = QStringLiteral("08006");
    }
    if (cutByTimeLimit(db, state)) state = serverTimeLimitCode();
    error = QSqlError(QString(), text, QSqlError::StatementError, state);
  } else if (answer && PQntuples(result) > 0) {
    *answer = QByteArray(PQgetvalue(result, 0, 0));
  }
  PQclear(result);
  return error;
}

}  // namespace

ServerPieces::ServerPieces(const QSqlDatabase& db, const QString& table, const QStringList& columns,
                           qsizetype keyAt, std::function<void(qint64)> sent)
    : db_(db),
      table_(table),
      columns_(columns),
      keyAt_(keyAt),
      sent_(std::move(sent)),
      copy_(std::make_unique<ServerCopy>(db, table, columns)) {}

ServerPieces::~ServerPieces() = default;

bool ServerPieces::failed(const QSqlError& error) {
  if (!error_.isValid()) error_ = error;
  return false;
}

bool ServerPieces::add(const QVariantList& row) {
  if (error_.isValid()) return false;
  // Each value's text, written once; bytes too large for a row are measured, not written.
  QList<QByteArray> texts(row.size());
  QList<qsizetype> bytes(row.size());
  qsizetype total = row.size();  // the separators and the row's end
  for (qsizetype i = 0; i < row.size(); ++i) {
    if (isBytes(row[i]) && 2 * row[i].toByteArray().size() > kRowBytes)
      bytes[i] = 3 + 2 * row[i].toByteArray().size();
    else
      bytes[i] = (texts[i] = copyText(row[i])).size();
    total += bytes[i];
  }
  // The largest values apart, one by one, until the rest fits.
  QList<qsizetype> apart;
  while (total > kRowBytes) {
    qsizetype largest = -1;
    for (qsizetype i = 0; i < row.size(); ++i)
      if (i != keyAt_ && isLarge(row[i]) && !apart.contains(i) && (largest < 0 || bytes[i] > bytes[largest]))
        largest = i;
    if (largest < 0) break;
    texts[largest] = QByteArrayLiteral("\\N");
    total -= bytes[largest] - texts[largest].size();
    apart << largest;
  }
  for (qsizetype i = 0; i < row.size(); ++i)
    if (texts[i].isNull()) texts[i] = copyText(row[i]);  // a row of nothing but its key and large values
  if (copy_->heldBytes() + total > kPieceBytes && !sendHeld()) return false;
  copy_->holdText(texts);
  ++held_;
  if (apart.isEmpty()) return true;
  // Its row is on the server before the values it lacks.
  if (!sendHeld()) return false;
  for (const qsizetype i : apart)
    if (!sendLarge(row[keyAt_], columns_[i], row[i])) return false;
  return true;
}

bool ServerPieces::finish() { return !error_.isValid() && sendHeld(); }

bool ServerPieces::sendHeld() {
  if (held_ == 0) return true;
  if (!copy_->sendHeld())
    return failed(QSqlError(QString(), copy_->errorText(), QSqlError::StatementError, copy_->sqlState()));
  done_ += held_;
  held_ = 0;
  if (sent_) sent_(done_);
  return true;
}

// The parts gather in a large object, which gives the row its value (a text from its UTF-8
// bytes) and goes: a rollback takes all of it back.
bool ServerPieces::sendLarge(const QVariant& key, const QString& column, const QVariant& value) {
  const bool text = value.typeId() == QMetaType::QString;
  const QByteArray bytes = text ? value.toString().toUtf8() : value.toByteArray();
  QByteArray object;
  if (const QSqlError e =
          runRaw(db_, "SELECT lo_from_bytea(0, $1::bytea)", {bytes.left(kPartBytes)}, {1}, &object);
      e.isValid())
    return failed(e);
  for (qsizetype at = kPartBytes; at < bytes.size(); at += kPartBytes) {
    if (const QSqlError e = runRaw(db_, "SELECT lo_put($1::oid, $2::bigint, $3::bytea)",
                                   {object, QByteArray::number(at), bytes.mid(at, kPartBytes)}, {0, 0, 1});
        e.isValid())
      return failed(e);
  }
  ArchiveQuery given(db_);
  // The names are the program's own (the archive's structure), never the file's data.
  given.prepare(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 = ?")
                    .arg(table_, column,
                         text ? QStringLiteral("convert_from(lo_get(CAST(? AS oid)), 'UTF8')")
                              : QStringLiteral("lo_get(CAST(? AS oid))"),
                         columns_[keyAt_]));
  given.addBindValue(object.toLongLong());
  given.addBindValue(key);
  if (!given.exec()) return failed(given.lastError());
  if (const QSqlError e = runRaw(db_, "SELECT lo_unlink($1::oid)", {object}, {0}); e.isValid())
    return failed(e);
  return true;
}

QSqlError deleteInPieces(const QSqlDatabase& db, const QString& table, const QString& key) {
  ArchiveQuery q(db);
  if (!q.prepare(QStringLiteral("WITH gone AS (DELETE FROM %1 WHERE %2 IN (SELECT %2 FROM %1 WHERE %2 > "
                                "CAST(? AS bigint) ORDER BY %2 LIMIT ?) RETURNING %2) "
                                "SELECT count(*), max(%2) FROM gone")
                     .arg(table, key)))
    return q.lastError();
  qlonglong after = std::numeric_limits<qlonglong>::min();
  qlonglong rows = kFirstRows;
  for (;;) {
    q.bindValue(0, after);
    q.bindValue(1, rows);
    QElapsedTimer took;
    took.start();
    if (!q.exec()) return q.lastError();
    if (!q.next())
      return q.lastError().isValid() ? q.lastError()
                                     : QSqlError(QString(), QString(), QSqlError::StatementError);
    const qlonglong gone = q.value(0).toLongLong();
    after = q.value(1).toLongLong();
    q.finish();
    if (gone < rows) return {};
    const qint64 ms = took.elapsed();
    if (ms < kPieceMs / 4)
      rows = qMin(rows * 2, kMostRows);
    else if (ms > kPieceMs)
      rows = qMax(rows / 2, kFewestRows);
  }
}

}  // namespace pelorin
