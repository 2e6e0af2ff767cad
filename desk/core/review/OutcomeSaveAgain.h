#pragma once
// "Salva" on an outcome session whose transaction is gone (OutcomeSession.h): the work the
// window shows, written again in one short transaction of its own. Connected again on the
// server (the archive's hold taken again and the restore's mark read: a restore meanwhile
// refuses it), the document is held at once and must be found as the session read it, its
// incoherences too; then the outcome and the rows are written over the rows as read (a row
// whose key was not read is new; a row read and not given is removed) and committed.

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include "desk/core/archive/ArchiveWrite.h"
#include "desk/core/review/IncoherenceRows.h"
#include "desk/core/review/OutcomeRules.h"
#include "desk/core/review/OutcomeTexts.h"

namespace pelorin {

class ArchiveTransaction;
class HeldRow;

// The outcome row as the window holds it, written on `db`: by the session's commit and by a
// save again.
QSqlError writeOutcomeRow(const QSqlDatabase& db, const CheckOutcome& outcome);
// The row a save of the outcome leaves, by which its commit is proven (ArchiveWrite.h).
WrittenRow outcomeWrittenRow(qint64 idOrvel);

// The document's incoherences as the session read them when it began.
struct IncoherencesRead {
  QList<IncoherenceRow> buildings;
  QList<IncoherenceRow> units;
};

class OutcomeSaveAgain {
 public:
  // The session's own `transaction`, ended (begun here, committed or left to the session to
  // roll back), its `document` row as read, its incoherences as read, and `texts` for what
  // is told, which know why the work was kept.
  OutcomeSaveAgain(const QSqlDatabase& db, ArchiveTransaction& transaction, HeldRow& document,
                   IncoherencesRead read, const WriteAgainTexts& texts);

  // `outcome` and the window's `buildings` and `units` written and committed: how the commit
  // ended (the transaction's error tells more); NotDone with error() the clerk's text,
  // nothing written.
  ArchiveWrite write(const CheckOutcome& outcome, const QList<IncoherenceRow>& buildings,
                     const QList<IncoherenceRow>& units);
  const QString& error() const { return error_; }
  // Why the work is kept, as it stands after write(): a save not known to be done becomes
  // one not done once the document is found as read.
  OutcomeKept kept() const { return texts_.kept(); }

 private:
  // The document held again in a new transaction, found as read with its incoherences: true,
  // or false with error().
  bool holdAgain(qint64 idOrvel);
  bool fail(const QString& text);

  QSqlDatabase db_;
  ArchiveTransaction& transaction_;
  HeldRow& document_;
  IncoherencesRead read_;
  WriteAgainTexts texts_;
  QString error_;
  qint64 idOrvel_ = 0;
};

}  // namespace pelorin
