#pragma once
// The check outcome of one ORVEL document, entered in the outcome dialog inside one
// transaction: everything changed there (the document's outcome, its send mark and
// its building and unit incoherence rows) is kept by "Salva" and undone by a cancel.
// The transaction can be gone while the window still shows the clerk's work: lost with its
// connection on the server (the server restarted, the network dropped it), or rolled back by
// a save not done. The work is then written again at "Salva", from what the window shows, in
// one short transaction of its own (save, OutcomeSaveAgain.h). Lost, the connection is kept
// closed by the archive layer until then (keepConnectionClosed, ArchiveConnection.h).

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <optional>

#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/HeldRow.h"
#include "desk/core/review/IncoherenceRows.h"
#include "desk/core/review/OutcomeRules.h"
#include "desk/core/review/OutcomeTexts.h"

namespace pelorin {

class OutcomeSession {
 public:
  explicit OutcomeSession(const QSqlDatabase& db);
  ~OutcomeSession();  // rolls back what was neither committed nor rolled back
  OutcomeSession(const OutcomeSession&) = delete;
  OutcomeSession& operator=(const OutcomeSession&) = delete;

  // Starts the transaction and reads the document and its incoherences. False (with
  // lastError) when the document is gone or a transaction could not be started.
  //
  // The document row as read here is the one the session writes over: its first write
  // (of any kind) finds the row as it was read and holds it to the end (HeldRow), else the
  // session ends, nothing written, and changedMeanwhile() is set: another user changed
  // the document, removed it, or is changing its outcome now (lastError says which). On
  // the server the row so held is met by every other user's write of the document: another
  // session's first write is refused at once, any other write once its short wait runs out.
  bool begin(qint64 idOrvel);
  bool active() const { return active_; }

  CheckOutcome& outcome() { return outcome_; }
  const CheckOutcome& outcome() const { return outcome_; }

  // The clerk's first change: the document row found as read and held from now on, as a
  // write would (so that nothing more is typed for a document another user holds or changed).
  // False, the session ended, as a first write refused. True while the transaction is gone:
  // the document is held again at "Salva".
  bool hold();

  // Whether the transaction is gone while the session goes on, the clerk's work being what
  // the window shows: its save was not done, or its connection was lost. Nothing more runs
  // in the session until save() (on the server the lost connection stays closed, so that
  // nothing is written outside a transaction).
  bool lost() const { return kept_ != OutcomeKept::InTransaction; }
  // lost(), once the connection is looked at now, without waiting (never on the file): a
  // connection the server ended makes the session lost from now.
  bool findLoss();
  // Whether the window's incoherence rows may be written now; false, lastError saying why,
  // while the transaction is gone.
  bool rowsWritable();

  int count(IncoherenceKind kind) const;
  QList<IncoherenceRow> rows(IncoherenceKind kind) const;
  std::optional<IncoherenceRow> row(IncoherenceKind kind, qint64 id) const;

  // Writes inside the transaction; `insert` sets row.id.
  bool insert(IncoherenceKind kind, IncoherenceRow& row);
  bool update(IncoherenceKind kind, const IncoherenceRow& row);
  bool remove(IncoherenceKind kind, qint64 id);

  // Whether the outcome can be saved: the document row takes a write (on a read-only
  // folder or disk it cannot). False with lastError, the session going on; a connection
  // found lost by it is told as the save not done, the work kept for the next "Salva".
  bool canSave();

  // "Salva", once its question is answered: the session checked now (findLoss). In its
  // transaction, the outcome row written and committed (commit). With the transaction gone,
  // the work the window shows written again, `buildings` and `units` being its rows, over the
  // rows begin() read (OutcomeSaveAgain.h).
  // Done: the session ended. DiskUnconfirmed: ended, lastError the clerk's text.
  // NotDone: nothing written, lastError says what happened and what to do; the session goes
  // on with its transaction gone (lost()), for "Salva" to try again, unless it ended (another
  // user changed the document, changedMeanwhile()). Unknown: nobody knows whether it was
  // written (lastError says so); the session goes on as after NotDone, and the next "Salva"
  // writes the work only over the document found as begin() read it.
  ArchiveWrite save(const QList<IncoherenceRow>& buildings, const QList<IncoherenceRow>& units);
  // save() inside the transaction alone: NotDone when it is gone.
  ArchiveWrite commit();
  void rollback();

  const QString& lastError() const { return error_; }
  bool changedMeanwhile() const { return changedMeanwhile_; }
  QSqlDatabase database() const { return db_; }

 private:
  bool fail(const QString& what, const QString& detail = {});
  DocumentIncoherences incoherences() const { return DocumentIncoherences(db_, outcome_.idOrvel); }
  // Before each write: the document row still as read (checked once, then held).
  bool stillAsRead();
  bool refuse(const QString& text);
  // A statement of the session failed with `error`: a lost connection makes the session lost
  // (its text), anything else is told under `what`.
  bool failed(const QString& what, const QSqlError& error);
  // The transaction gone from now, for `why`; a lost connection kept closed by the layer
  // until save() asks for it again.
  void standBy(OutcomeKept why);
  // The connection found lost with `error`: the session lost.
  void lose(const QSqlError& error);
  // The save not done, with its cause: rolled back, the work kept.
  ArchiveWrite notSaved(const QSqlError& cause);
  // The session ended by a write done, or done but not confirmed by the disk (told in
  // lastError); kept, its work for the next "Salva", by one not known to be done (told).
  ArchiveWrite ended(ArchiveWrite written);
  // save() with the transaction gone.
  ArchiveWrite saveAgain(const QList<IncoherenceRow>& buildings, const QList<IncoherenceRow>& units);

  QSqlDatabase db_;
  ArchiveTransaction transaction_;
  HeldRow document_;
  CheckOutcome outcome_;
  bool active_ = false;
  bool checked_ = false;
  bool changedMeanwhile_ = false;
  QString error_;
  QList<IncoherenceRow> buildingsRead_;
  QList<IncoherenceRow> unitsRead_;
  OutcomeKept kept_ = OutcomeKept::InTransaction;
  QSqlError loss_;  // the connection's loss, coded as the server gave it where it did
};

}  // namespace pelorin
