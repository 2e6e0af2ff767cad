#pragma once
// A server table's rows written, or all taken away, in bounded pieces inside the transaction
// open on the connection, for the work that moves a whole archive (a restore onto the
// server). A piece is a statement short enough that no time limit an office sets its
// statements (statement_timeout) cuts it where the import's and the backup's pass, and
// small enough that the server's receive buffer takes it whole even while the server stops
// reading (a busy disk, a machine held still): each piece is answered before the next is
// sent, so no data waits unacknowledged on a working server and the network's bound on it
// (tcp_user_timeout) never ends the connection.
//
//   ServerPieces rows(db, "ESITOFAB", columns, keyAt);
//   for (...) if (!rows.add(values)) ... rows.error() ...;
//   if (!rows.finish()) ...;
//
// Rows go through COPY (ServerCopy.h), several to a piece. A value too large for a piece (an
// attachment) goes in parts: its row is written without it, then the parts gather in a large
// object of the transaction's own, which gives the row its value and is removed.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

namespace pelorin {

class ServerCopy;

class ServerPieces {
 public:
  // The most bytes of one piece, on the wire; a server's receive buffer takes more than this
  // whole from the start of a connection.
  static constexpr qsizetype kPieceBytes = 32 * 1024;

  // `columns` plain names, the key among them at `keyAt`. `sent` hears the rows written so
  // far after each piece (a window is painted between two pieces, never during one).
  ServerPieces(const QSqlDatabase& db, const QString& table, const QStringList& columns, qsizetype keyAt,
               std::function<void(qint64 rows)> sent = {});
  ~ServerPieces();
  ServerPieces(const ServerPieces&) = delete;
  ServerPieces& operator=(const ServerPieces&) = delete;

  // One row, a value per column as ServerCopy takes them; sent with others once they fill a
  // piece. False once the server refused a piece (error()).
  bool add(const QVariantList& row);
  // Sends what is held; true when the server took every row.
  bool finish();

  // The server's refusal: its code (the time limit's as the layer tells it) and text.
  const QSqlError& error() const { return error_; }

 private:
  bool sendHeld();
  bool sendLarge(const QVariant& key, const QString& column, const QVariant& value);
  bool failed(const QSqlError& error);

  QSqlDatabase db_;
  QString table_;
  QStringList columns_;
  qsizetype keyAt_;
  std::function<void(qint64)> sent_;
  std::unique_ptr<ServerCopy> copy_;
  qint64 held_ = 0;  // rows held, not yet sent
  qint64 done_ = 0;
  QSqlError error_;
};

// Every row of `table` taken away, `key` (its key column) in order, a piece at a time, inside
// the transaction open on `db`; each piece is sized by how long the last took, well within any
// office's time limit. The server's error, none when done.
QSqlError deleteInPieces(const QSqlDatabase& db, const QString& table, const QString& key);

}  // namespace pelorin
