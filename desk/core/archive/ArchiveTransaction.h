#pragma once
// A transaction on the archive, begun and ended by statements of its own: the driver's
// begin, commit and rollback keep SQLite's text but drop its code, so a full disk or a
// lock met at the commit would reach the clerk as no cause at all. Nothing outside the
// archive layer speaks to the driver's transaction calls.
//
// A write ends one of three ways. On the file its commit point is the journal's
// removal; the sync of the data folder that follows (ArchiveFolderSync.h) can still
// fail, and SQLite then reports an error although the change is committed. On the
// server, a COMMIT whose connection dropped before the answer may or may not have been
// recorded. Such a write is not confirmed: the caller goes on as done and tells the
// clerk so (unconfirmedWriteText). Only a write not done is rolled back.
//
// On the server, a transaction begun on a connection the server ended between two
// actions connects again first (ArchiveConnection.h); a connection lost inside it takes
// the transaction with it (the server rolls it back): not done. A statement that failed
// inside it spoils the whole transaction there: its commit is refused, not done, where
// the server would turn it into a rollback without a word.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <utility>

namespace pelorin {

enum class ArchiveWrite {
  Done,
  Unconfirmed,  // in the archive, but a power cut now could take it back
  NotDone,      // nothing of it is in the archive
};

// What became of a write whose last statement (COMMIT, or a statement outside a
// transaction) ended with `error`; no error is a write done.
// A statement the server refused has written nothing.
ArchiveWrite archiveWriteOf(const QSqlError& error);

// The clerk's text for a write done but not confirmed: `recorded` says what the archive
// now holds ("La fornitura X è stata registrata nell'archivio"), the disk's reason
// follows, then `ifLost`, the one step to take should a power cut take the write back
// ("Se dopo un'interruzione di corrente ..., leggerla di nuovo"), and the disk to have
// checked should it happen again. Shown in a warning box: the work is done.
// On the server the reason is the connection lost before the server's answer, and the
// step is `ifMissing` ("Se la fornitura X mancasse dall'elenco delle forniture, leggerla
// di nuovo"), or, not given, to look for the change and make it again where it is
// missing; then whom to ask should it happen again.
QString unconfirmedWriteText(const QSqlDatabase& db, const QString& recorded, const QString& ifLost,
                             const QString& ifMissing = QString());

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
  // Ends the transaction: Done; Unconfirmed, committed, with the cause in error();
  // NotDone, rolled back, with the cause in error().
  ArchiveWrite commit();
  void rollback();

  const QSqlError& error() const { return error_; }

 private:
  void end();

  QSqlDatabase db_;
  bool active_ = false;
  QSqlError error_;
};

}  // namespace pelorin
