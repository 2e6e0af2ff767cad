#pragma once
// A transaction on the archive, begun and ended by statements of its own: the driver's
// begin, commit and rollback keep SQLite's text but drop its code, so a full disk or a
// lock met at the commit would reach the clerk as no cause at all. Nothing outside the
// archive layer speaks to the driver's transaction calls.
//
// A write ends one of three ways. On the file its commit point is the journal's
// removal; the sync of the data folder that follows (ArchiveFolderSync.h) can still
// fail, and SQLite then reports an error although the change is committed: such a write
// is done but not confirmed, the caller goes on as done and tells the clerk so. On the
// server, a COMMIT whose connection dropped before the answer is found out: the
// transaction's id, taken before the COMMIT, is asked of the server on a connection of
// its own (ServerCommitCheck.h), and the write is done or not done as the server says.
// Only a server that cannot be reached to ask leaves it unconfirmed: nobody knows
// whether it was recorded, and the clerk is told the step that finds out
// (unconfirmedWriteText). Only a write not done is rolled back.
//
// On the server, a transaction begun on a connection the server ended between two
// actions connects again first (ArchiveConnection.h); a connection lost inside it takes
// the transaction with it (the server rolls it back): not done. A statement that failed
// inside it spoils the whole transaction there: its commit is refused, not done, where
// the server would turn it into a rollback without a word.
//
// Its waits are bounded (ArchiveWaits.h): a statement that meets a row another desk holds
// is refused past kRowLockWait, and a COMMIT without an answer is asked within the commit
// check's bounds.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <utility>

#include "desk/core/archive/ArchiveWrite.h"

namespace pelorin {

// What became of a write whose last statement (COMMIT, or a statement outside a
// transaction) ended with `error`; no error is a write done.
// A statement the server refused has written nothing.
ArchiveWrite archiveWriteOf(const QSqlError& error);

// A write not confirmed, as its caller tells it to the clerk.
struct UnconfirmedWrite {
  // On the file, where the write is done: what the archive now holds ("La fornitura X è
  // stata letta e registrata nell'archivio"), and the one step to take should a power
  // cut take it back ("Se dopo un'interruzione di corrente ..., leggerla di nuovo").
  QString recorded;
  QString ifLost;
  // On the server, where nobody knows: what was written, as the archive would contain it
  // ("la fornitura X"), and the one step that finds out and mends ("Quando il
  // collegamento sarà ripreso, leggere di nuovo la fornitura X: ...").
  QString what;
  QString check;
};

// The clerk's text for a write not confirmed, shown in a warning box: on the file the
// disk's reason and the disk to have checked should it happen again; on the server the
// connection lost before the answer and never taken up again, and whom to ask should it
// happen again.
QString unconfirmedWriteText(const QSqlDatabase& db, const UnconfirmedWrite& write);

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
  // Ends the transaction: Done; Unconfirmed, with the cause in error(); NotDone, rolled
  // back, with the cause in error(). A COMMIT whose answer was lost on the server is
  // Done or NotDone as the server says once asked, with that loss in error() when not
  // done.
  ArchiveWrite commit();
  void rollback();

  const QSqlError& error() const { return error_; }
  // After a commit() Unconfirmed: whether nobody knows if the write is in the archive (the
  // server could not be asked); the file's unconfirmed write is in it all the same.
  bool writeUnknown() const { return unknown_; }

 private:
  void end();

  QSqlDatabase db_;
  bool active_ = false;
  bool unknown_ = false;
  QSqlError error_;
};

}  // namespace pelorin
