#pragma once
// A transaction on the archive, begun and ended by statements of its own: the driver's
// begin, commit and rollback keep SQLite's text but drop its code, so a full disk or a
// lock met at the commit would reach the clerk as no cause at all. Nothing outside the
// archive layer speaks to the driver's transaction calls.
//
// A write ends one of four ways (ArchiveWrite.h). On the file its commit point is the
// journal's removal; the sync of the data folder that follows (ArchiveFolderSync.h) can
// still fail, and SQLite then reports an error although the change is committed: such a
// write is done but not confirmed by the disk (DiskUnconfirmed), the caller goes on as
// done and tells the clerk so (diskUnconfirmedText). On the server, a COMMIT whose
// connection dropped before the answer is found out: the transaction's id, taken before
// the COMMIT, is asked of the server on a connection of its own (ServerCommitCheck.h),
// and the write is done or not done as the server says; a server restarted since proves a
// write done only by the row the write left (WrittenRow), which the caller names at the
// commit. A server that cannot be reached to ask, or that restarted and holds no such row as
// the write's, leaves it Unknown: nobody knows whether it was recorded, and the clerk is told
// the step that finds out (writeUnknownText). Only a write not done is rolled back.
//
// On the server, a transaction begun on a connection the server ended between two
// actions connects again first (ArchiveConnection.h); a connection lost inside it takes
// the transaction with it (the server rolls it back): not done. A statement that failed
// inside it spoils the whole transaction there: its commit is refused, not done, where
// the server would turn it into a rollback without a word.
//
// Its waits are bounded (ArchiveWaits.h): on the server a statement in it that meets a row
// another desk holds is refused past kRowLockWait, whatever the session's lock_timeout (the
// transaction sets its own as it begins, shorter only where the session's is shorter), and a
// COMMIT without an answer is asked within the commit check's bounds. The session's
// lock_timeout, the office's where it set one, governs every statement outside the layer's
// transactions but the single writes run through writeWithBoundedWait.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <functional>
#include <utility>

#include "desk/core/archive/ArchiveWrite.h"

namespace pelorin {

// What became of a write whose last statement (COMMIT, or a statement outside a
// transaction) ended with `error`; no error is a write done.
// A statement the server refused has written nothing.
ArchiveWrite archiveWriteOf(const QSqlError& error);

// The clerk's text for a write DiskUnconfirmed, shown in a warning box: `recorded` what
// the archive now holds ("La fornitura X è stata letta e registrata nell'archivio"),
// `ifLost` the one step to take should a power cut take it back ("Se dopo
// un'interruzione di corrente ..., leggerla di nuovo"); the layer adds the disk's reason
// and the data folder to have checked should it happen again.
QString diskUnconfirmedText(const QSqlDatabase& db, const QString& recorded, const QString& ifLost);

// The clerk's text for a write Unknown, shown in a warning box: `what` as the archive
// would contain it ("la fornitura X"), `check` the one step that finds out and mends
// ("Più tardi, leggere di nuovo la fornitura X: ..."); the layer adds why nobody knows,
// from `lost` (the error the write ended with), and whom to ask.
QString writeUnknownText(const QSqlError& lost, const QString& what, const QString& check);

// One write (`write` runs its statement and gives its error, none when done) found out
// as a transaction's commit is: outside a transaction of the layer it runs in one of its
// own, so that on the server an answer lost is asked of the server, never taken for not
// done (`written` the row it leaves, as commit() takes it); inside one it is part of that
// transaction (Done or NotDone), ended by its commit. `error` the cause when not Done.
ArchiveWrite writeOnce(const QSqlDatabase& db, const std::function<QSqlError()>& write, QSqlError* error,
                       const WrittenRow& written = {});

// One write outside any transaction of the layer that keeps its own ending (the statement's,
// archiveWriteOf), not a commit's: on the server it waits for a row another desk holds no
// longer than a transaction of the layer does (kRowLockWait), the session's own lock_timeout
// set back after it; inside a transaction it runs as it is. Its error, none when done.
QSqlError writeWithBoundedWait(const QSqlDatabase& db, const std::function<QSqlError()>& write);

class ArchiveTransaction {
 public:
  // How soon the transaction takes the archive from other programs: at its first write,
  // at once against their writes, at once against everything.
  enum class Lock { Deferred, Immediate, Exclusive };

  explicit ArchiveTransaction(QSqlDatabase db) : db_(std::move(db)) {}
  ~ArchiveTransaction();  // rolls back a transaction neither committed nor rolled back
  ArchiveTransaction(const ArchiveTransaction&) = delete;
  ArchiveTransaction& operator=(const ArchiveTransaction&) = delete;

  // False, with the archive's cause in error(), when it could not begin.
  bool begin(Lock lock = Lock::Deferred);
  bool active() const { return active_; }
  // Ends the transaction: Done; DiskUnconfirmed or Unknown, with the cause in error();
  // NotDone, rolled back, with the cause in error(). A COMMIT whose answer was lost on the
  // server is Done or NotDone as the server says once asked, with that loss in error()
  // when not done; Unknown when it could not be asked, or when the server restarted since
  // and `written` (a row the transaction wrote; none when it wrote no row of its own) is
  // not found as the transaction's (unprovenAfterRestart, ServerCommitCheck.h).
  ArchiveWrite commit(const WrittenRow& written = {});
  void rollback();

  const QSqlError& error() const { return error_; }

 private:
  void end();

  QSqlDatabase db_;
  bool active_ = false;
  QSqlError error_;
};

}  // namespace pelorin
