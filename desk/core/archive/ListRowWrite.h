#pragma once
// One row of a list edited in place (ArchiveListModel) written to its table, each write in a
// transaction of its own (writeOnce), so that a server's answer lost is found out from the
// server. A changed row is written only as the list read it: in that transaction the row is
// held and found as read by the rule the outcome and the send mark follow (HeldRow), then
// written by its key; a row another user changed or removed since then is not written over,
// and the refusal is told in the clerk's words (rowMeanwhileText). A row met held by another desk
// is refused once the short wait for a row ran out, with the archive's error. A delete takes
// the row as it is, and finds it gone when another user removed it first.
//
// The statements are the driver's own for the record, run as the archive's statement, which
// on the server connects again when the server ended the connection between two actions.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>

#include "desk/core/archive/ArchiveWrite.h"

namespace pelorin {

// Why a row's write found no row as the list read it.
enum class RowMeanwhile { None, Changed, Gone, GoneBeforeDelete };

// The clerk's text for a write refused so; the list then shows the archive's rows again.
QString rowMeanwhileText(RowMeanwhile why);

class ListRowWrite {
 public:
  // The rows of `table`, as the archive stores its name, whose one key field is `keyField`:
  // the row a write leaves, found by it, proves the write across a server's restart.
  ListRowWrite(const QSqlDatabase& db, const QString& table, const QString& keyField = QString())
      : db_(db), table_(table), keyField_(keyField) {}

  // Adds a row of `values` (the fields generated).
  ArchiveWrite insert(const QSqlRecord& values);
  // Writes `values` (the fields generated) over the row of `key` (its one key field), whose
  // other fields the list read as `asRead`.
  ArchiveWrite update(const QSqlRecord& values, const QSqlRecord& key, const QSqlRecord& asRead);
  // Deletes the row of `key`.
  ArchiveWrite remove(const QSqlRecord& key);

  // Of the last write not done: why the row was not as read (None when something else
  // refused it), and the error it ended with.
  RowMeanwhile meanwhile() const { return meanwhile_; }
  const QSqlError& error() const { return error_; }

 private:
  // The driver's statement of `type` for `values`, with the row's `key` as its condition.
  QString statement(int type, const QSqlRecord& values, const QSqlRecord& key) const;
  // Runs `sql` with the generated `values` and the `key` bound; `noRow` when it met none.
  QSqlError run(const QString& sql, const QSqlRecord& values, const QSqlRecord& key, bool* noRow) const;
  // Whether the row of `key` is still as `asRead` and now held; why not in meanwhile_, or the
  // error that stopped the hold.
  QSqlError holdAsRead(const QSqlRecord& key, const QSqlRecord& asRead);
  ArchiveWrite written(ArchiveWrite write, const QSqlError& error);
  // The row of `values` (or of `key`) as the proof of the write that leaves it.
  WrittenRow rowLeft(const QSqlRecord& record) const;

  QSqlDatabase db_;
  QString table_;
  QString keyField_;
  RowMeanwhile meanwhile_ = RowMeanwhile::None;
  QSqlError error_;
};

}  // namespace pelorin
