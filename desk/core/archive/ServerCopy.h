#pragma once
// Rows written to a server archive through the server's bulk path: libpq's COPY ... FROM
// STDIN on the very connection Qt holds, so the rows belong to whatever transaction a
// statement through Qt began there (a rollback takes them back). Row by row inserts, all
// that Qt's batch does on this driver, are many times slower.
//
//   ServerCopy copy(db, "UIU", {"ID_PACCHETTO", "PROTOCOLLO"});
//   if (!copy.start()) ...;
//   for (...) if (!copy.add({id, protocol})) ...;
//   if (!copy.finish()) ... copy.errorText(), copy.sqlState() ...;
//
// No statement of Qt may be left active on the connection meanwhile (QSqlQuery::finish()).
// After a failure the transaction is refused by the server until rolled back.
//
// Where other statements run on the connection between the rows (a caller that reads
// while it writes, a window painted meanwhile), the rows are held and sent later in one
// whole copy, nothing else running on the connection from its start to its end:
//
//   ServerCopy copy(db, "UIU", {...});
//   for (...) copy.hold({...});
//   if (!copy.sendHeld()) ...;

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include "desk/core/archive/ArchiveHandles.h"

namespace pelorin {

class ServerCopy {
 public:
  // `table` and `columns` are plain names (letters, digits, '_'), folded to lower case by
  // the server as every unquoted name of the archive is.
  ServerCopy(const QSqlDatabase& db, const QString& table, const QStringList& columns);
  ~ServerCopy();
  ServerCopy(const ServerCopy&) = delete;
  ServerCopy& operator=(const ServerCopy&) = delete;

  // Asks the server for the copy.
  bool start();
  // One row, a value per column: a null QVariant is NULL, a QByteArray bytes (bytea),
  // numbers as numbers, anything else as its text. Sent in blocks as they fill.
  bool add(const QVariantList& row);
  // Sends what is left and ends the copy: true when the server took every row.
  bool finish();

  // One row kept for sendHeld(), nothing sent; the same values as add().
  void hold(const QVariantList& row);
  // The same, each value already in COPY's text (copyText).
  void holdText(const QList<QByteArray>& values);
  qsizetype heldBytes() const { return buffer_.size(); }
  // Starts a copy, sends every row held and ends it: true when the server took them all.
  // Nothing held is nothing sent. The rows are gone either way.
  bool sendHeld();

  qint64 rows() const { return rows_; }
  // The server's (or libpq's) text of the failure, to be logged; empty after success.
  const QString& errorText() const { return errorText_; }
  // The failure's SQLSTATE (23514 a check, 22P02 text for a number ...); 08006 when the
  // connection was lost during the copy and libpq gave none, 08003 when Qt's driver had
  // already closed it (it does so when the server ends a connection); empty when none is
  // known.
  const QString& sqlState() const { return sqlState_; }

 private:
  void append(const QVariantList& row);
  bool send();
  bool endWith(const char* abandon);
  bool fail(const QString& text, const QString& state = QString());

  QSqlDatabase db_;
  PGconn* conn_ = nullptr;  // taken at the start: Qt's driver may have closed its own meanwhile
  bool closed_ = false;
  QByteArray statement_;
  QByteArray buffer_;
  qint64 rows_ = 0;
  int columns_ = 0;
  bool copying_ = false;
  QString errorText_;
  QString sqlState_;
  QString heldWrong_;  // a row held with the wrong number of values
};

// One value in COPY's text form (without the separator).
QByteArray copyText(const QVariant& value);

}  // namespace pelorin
