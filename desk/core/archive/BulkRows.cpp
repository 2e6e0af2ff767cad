/*
 * Implements BulkRows by choosing one of two Ways at construction, by whether the connection is a
 * server's, and forwarding every public call to it. FileWay writes each row at once. Without a key
 * it uses a statement prepared on SQLite's own handle; with a key it uses QtSql, with an INSERT
 * that returns the key and an UPDATE by key. ServerWay keeps editable rows as a list until send(),
 * and puts other rows into a ServerCopy that is sent whenever its held bytes reach kHeldBytes.
 * Calls must run in the order open(), add()/edit(), send(). Only ServerWay ever sets serverError_.
 */
#include "desk/core/archive/BulkRows.h"

#include <QList>
#include <QSqlError>

#include <utility>

#include "desk/core/archive/ArchiveConnection.h"
#include "desk/core/archive/ArchiveDialect.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveHandles.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/RowStatement.h"
#include "desk/core/archive/ServerCopy.h"

namespace pelorin {

namespace {

// A table's rows held on a server past this size are sent at once.
constexpr qsizetype kHeldBytes = 4 << 20;

// Every failure of either Way reaches the caller through archiveFailureMessage, worded the same as
// any other archive error.
Outcome refused(const QSqlError& error) { return Outcome::failure(archiveFailureMessage(error)); }

// A mark that names no row held or written: the caller's fault, never the archive's.
Outcome noSuchRow(qint64 mark) {
  // A statement error is built to carry the text. For example, mark 7 gives "no row 7 to edit".
  return refused(
      QSqlError(QString(), QStringLiteral("no row %1 to edit").arg(mark), QSqlError::StatementError));
}

QString insertStatement(const QString& table, const QStringList& columns) {
  QStringList marks;
  // There is one placeholder per column, leading columns included. For example, table T with
  // columns {A, B} gives "INSERT INTO T (A, B) VALUES (?, ?)".
  for (qsizetype i = 0; i < columns.size(); ++i) marks.append(QStringLiteral("?"));
  return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
      .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

}  // namespace

// serverError_ stays an invalid QSqlError unless a subclass sets it.
class BulkRows::Way {
 public:
  virtual ~Way() = default;
  virtual Outcome open() = 0;
  virtual Outcome add(const QVariantList& values, qint64* mark) = 0;
  virtual Outcome edit(qint64 mark, const QVariantList& values) = 0;
  virtual Outcome send() = 0;
  const QSqlError& serverError() const { return serverError_; }

 protected:
  QSqlError serverError_;
};

namespace {

// The file: rows written as they come, by SQLite's own connection; a table with a key
// through QtSql, which gives the key back.
class FileWay : public BulkRows::Way {
 public:
  FileWay(const QSqlDatabase& db, const QString& table, const QStringList& columns,
          const QVariantList& leading, const QString& key)
      : db_(db),
        table_(table),
        columns_(columns),
        leading_(leading),
        key_(key),
        insertKeyed_(db),
        update_(db) {}

  Outcome open() override {
    if (!key_.isEmpty()) {
      if (!insertKeyed_.prepareInsert(insertStatement(table_, columns_), key_))
        return refused(insertKeyed_.lastError());
      QStringList set;
      // SET covers only the columns after the leading ones, because leading values are the same
      // for every row. For example, columns {ID_PACCHETTO, PROTOCOLLO} with one leading value give
      // "UPDATE T SET PROTOCOLLO = ? WHERE key = ?".
      for (qsizetype i = leading_.size(); i < columns_.size(); ++i)
        set.append(columns_[i] + QStringLiteral(" = ?"));
      if (!update_.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                               .arg(table_, set.join(QStringLiteral(", ")), key_)))
        return refused(update_.lastError());
      return Outcome::success();
    }
    // Without SQLite's own connection the archive cannot be reached, damaged or not: the
    // clerk is not sent to repair a sound file.
    sqlite3* handle = sqliteHandle(db_);
    if (!handle) return refused(QSqlError(QString(), QString(), QSqlError::ConnectionError));
    return insert_.prepare(handle, insertStatement(table_, columns_));
  }

  Outcome add(const QVariantList& values, qint64* mark) override {
    // Unkeyed rows give no mark, and `mark` is left untouched.
    if (key_.isEmpty()) return insert_.insert(leading_, values);
    int at = 0;
    // Binding is positional: the leading values first, then the row's, matching the column order
    // of the INSERT.
    for (const QVariant& value : leading_) insertKeyed_.bindValue(at++, value);
    for (const QVariant& value : values) insertKeyed_.bindValue(at++, value);
    if (!insertKeyed_.exec()) return refused(insertKeyed_.lastError());
    // The inserted key is the mark that edit() later binds in its WHERE.
    const qint64 key = insertKeyed_.insertedKey();
    if (mark) *mark = key;
    return Outcome::success();
  }

  Outcome edit(qint64 mark, const QVariantList& values) override {
    // A table given no key has no marks, so every edit is refused as naming no row.
    if (key_.isEmpty()) return noSuchRow(mark);
    int at = 0;
    for (const QVariant& value : values) update_.bindValue(at++, value);
    // The key is bound last, right after the values, matching the single placeholder of the WHERE.
    update_.bindValue(at, mark);
    if (!update_.exec()) return refused(update_.lastError());
    // Any count other than exactly one affected row is refused as naming no row.
    return update_.numRowsAffected() == 1 ? Outcome::success() : noSuchRow(mark);
  }

  // Rows on the file are already written by add(), so nothing is left to send.
  Outcome send() override { return Outcome::success(); }

 private:
  QSqlDatabase db_;
  QString table_;
  QStringList columns_;
  QVariantList leading_;
  QString key_;
  RowStatement insert_;
  ArchiveQuery insertKeyed_, update_;
};

// The server: rows held and sent in whole copies; rows still editable held apart, as
// rows, until sent.
class ServerWay : public BulkRows::Way {
 public:
  ServerWay(const QSqlDatabase& db, const QString& table, const QStringList& columns,
            const QVariantList& leading, const QString& key)
      : db_(db), copy_(db, table, columns), leading_(leading), editable_(!key.isEmpty()) {}

  // A connection lost before the rows is told now, as a statement would tell it.
  Outcome open() override {
    QSqlError error;
    if (!readyForStatement(db_, &error)) return refused(error);
    return Outcome::success();
  }

  Outcome add(const QVariantList& values, qint64* mark) override {
    // row_ is a reused buffer: leading values first, then the row's own, in column order.
    row_.clear();
    row_.append(leading_);
    row_.append(values);
    if (editable_) {
      // The mark is the row's index before it is appended: the first row gets 0, the second 1.
      if (mark) *mark = rows_.size();
      rows_.append(row_);
      return Outcome::success();
    }
    copy_.hold(row_);
    // Once held rows reach 4 << 20 = 4194304 bytes, they are sent now, so memory stays bounded.
    // Editable rows never count toward this and are held whole.
    return copy_.heldBytes() < kHeldBytes ? Outcome::success() : sendHeld();
  }

  Outcome edit(qint64 mark, const QVariantList& values) override {
    // Negative marks and marks past the end are refused. Since send() empties rows_, every earlier
    // mark is refused after it.
    if (!editable_ || mark < 0 || mark >= rows_.size()) return noSuchRow(mark);
    QVariantList& row = rows_[mark];
    row.clear();
    row.append(leading_);
    row.append(values);
    return Outcome::success();
  }

  Outcome send() override {
    // Editable rows are queued after any rows already held, in the order added. rows_ is emptied
    // before the send, so even a failed send leaves no marks.
    for (const QVariantList& row : std::as_const(rows_)) copy_.hold(row);
    rows_.clear();
    return sendHeld();
  }

 private:
  Outcome sendHeld() {
    if (copy_.sendHeld()) return Outcome::success();
    // The server's error and its SQLSTATE are kept for serverError(). A later success does not
    // clear them.
    serverError_ = QSqlError(QString(), copy_.errorText(), QSqlError::StatementError, copy_.sqlState());
    return refused(serverError_);
  }

  QSqlDatabase db_;
  ServerCopy copy_;
  QVariantList leading_;
  bool editable_;
  QList<QVariantList> rows_;  // the rows still editable
  QVariantList row_;
};

}  // namespace

BulkRows::BulkRows(const QSqlDatabase& db, const QString& table, const QStringList& columns,
                   const QVariantList& leading, const QString& key) {
  // The Way is fixed for the object's whole life; the connection's kind is not looked at again.
  if (isServer(db))
    way_ = std::make_unique<ServerWay>(db, table, columns, leading, key);
  else
    way_ = std::make_unique<FileWay>(db, table, columns, leading, key);
}

BulkRows::~BulkRows() = default;

Outcome BulkRows::open() { return way_->open(); }

// A null mark tells both Ways not to report one.
Outcome BulkRows::add(const QVariantList& values) { return way_->add(values, nullptr); }

Outcome BulkRows::add(const QVariantList& values, qint64& mark) { return way_->add(values, &mark); }

Outcome BulkRows::edit(qint64 mark, const QVariantList& values) { return way_->edit(mark, values); }

Outcome BulkRows::send() { return way_->send(); }

const QSqlError& BulkRows::serverError() const { return way_->serverError(); }

}  // namespace pelorin
