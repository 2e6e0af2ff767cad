#pragma once
// The rows of the archive carried between an archive on a server and an archive file,
// keys and all, both ways: the server's archive copied into a new archive file (what a
// backup of the server zips), and every row of the server's archive replaced by the rows
// of an archive file (a restore onto the server).
//
// The copy reads in one read-only transaction at REPEATABLE READ: one snapshot of every
// table, whoever commits meanwhile. The file takes every row in key order with its key, each
// value as the server holds it; its key counters (sqlite_sequence) start past the server's,
// so that a key the server gave and lost is never given again by the file. The file is on
// the disk (bytes, then its folder) when the copy says done; otherwise it is removed.
//
// The replace runs in one server transaction: the tables are emptied (the counters keep
// their place: a key is never given twice), the file's rows go in through COPY with their
// keys, both in bounded pieces (ServerPieces.h) that neither the office's time limit on a
// statement nor a server that stops reading for a while cuts, and each counter moves past the
// highest key restored and the file's own counter,
// never back; the restore's mark changes with them (ServerRestoreMark.h: its table made
// where an archive made before it lacks it), and the connection that replaced them knows
// the new mark as its own (ConnectionState.h). A failure anywhere rolls it all back. The
// server's own table beside the archive's (SchemaScript.h) is neither copied nor replaced.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <functional>

#include "desk/core/archive/ArchiveDialect.h"
#include "desk/core/archive/ArchiveTransaction.h"

namespace pelorin {

// What a copy or a replace tells while it runs.
struct RowTransferWatch {
  // Rows carried so far, of how many in every table.
  std::function<void(qint64 done, qint64 total)> rows;
  // Once a table's rows are all carried (before the next table is read).
  std::function<void(const QString& table)> tableDone;
};

struct RowTransfer {
  // Done; NotDone: nothing of it happened (the server as it was, no file); Unknown (a
  // replace only): the commit was sent but its connection dropped, and the server could
  // not be asked whether it took it.
  ArchiveWrite write = ArchiveWrite::Done;
  // Whether the failure is the server's (else the archive file's, or its disk's).
  bool atServer = false;
  // The cause in the clerk's words, without advice; empty when done.
  QString cause;
  // The clerk's step where the failure has one of its own, which no repeat mends (a backup
  // the server cannot take, the server's time limit, the role's rights); empty otherwise.
  QString advice;
  // What pelorin.log keeps of the failure: the step, the table, the server's or SQLite's
  // own text and code.
  QString logged;

  explicit operator bool() const { return write == ArchiveWrite::Done; }
};

// Copies the server's archive into the new archive file `file` (made from the archive's
// structure; refused if it exists).
RowTransfer copyServerToFile(const QSqlDatabase& server, const QString& file,
                             const RowTransferWatch& watch = {});

// Replaces every row of the server's archive by the rows of the archive file `file`
// (read only; its tables checked beforehand). Nothing may be running on `server`.
RowTransfer replaceServerRows(const QSqlDatabase& server, const QString& file,
                              const RowTransferWatch& watch = {});

}  // namespace pelorin
