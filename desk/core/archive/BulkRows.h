#pragma once
// Many rows added to one table of the archive, the way each archive takes them fastest.
// On the file, through a statement prepared once on SQLite's own connection (RowStatement.h),
// each row written as it comes. On a server, through its bulk path: the rows are held and
// sent in whole copies (ServerCopy.h), in parts when they grow large, so that nothing else
// run on the connection meanwhile (a statement, a window painted) meets a copy open there;
// send() sends the rest. Either way the rows belong to the transaction open on the
// connection.
//
//   BulkRows units(db, "UIU", {"ID_PACCHETTO", "PROTOCOLLO"}, {supplyId});
//   if (!units.open()) ...;
//   for (...) if (!units.add({protocol})) ...;
//   if (!units.send()) ...;
//
// A table given its key field keeps the rows added editable until sent: add() gives a mark
// for each, which edit() takes (on the file the row's key, on a server its place among
// the rows held). Such rows are held whole on a server, however many.
//
// Failures come back as the clerk's message of the archive's cause (ArchiveErrorText.h).

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

#include "desk/core/context/Outcome.h"

namespace pelorin {

class BulkRows {
 public:
  // `columns` are plain names, in the order of a row's values; `leading` the values every
  // row starts with, given once here (the first columns); `key` the table's key field, for
  // rows edited until sent.
  BulkRows(const QSqlDatabase& db, const QString& table, const QStringList& columns,
           const QVariantList& leading = {}, const QString& key = {});
  ~BulkRows();
  BulkRows(const BulkRows&) = delete;
  BulkRows& operator=(const BulkRows&) = delete;

  // Before the first row: on the file the statements are prepared.
  Outcome open();

  // One row: its values after the leading ones.
  Outcome add(const QVariantList& values);
  // The same, on a table with a key: `mark` tells the row to edit() until send().
  Outcome add(const QVariantList& values, qint64& mark);
  // The row `mark` takes these values in place of those it was added with.
  Outcome edit(qint64 mark, const QVariantList& values);

  // Every row still held is sent: after it no mark holds. Nothing held, nothing sent.
  Outcome send();

  // The server's error of the last rows it refused (its code tells a full disk from a lost
  // connection); none on the file, whose refusals the messages tell whole.
  const QSqlError& serverError() const;

  class Way;  // the file's or the server's, in BulkRows.cpp

 private:
  std::unique_ptr<Way> way_;
};

}  // namespace pelorin
