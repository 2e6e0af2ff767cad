// "Salva" on an outcome session whose transaction is gone: the work the window shows,
// written again in one short transaction of its own.
#include "desk/core/archive/ArchiveConnection.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/review/OutcomeService.h"

namespace pelorin {

ArchiveWrite OutcomeSession::saveAgain(const QList<IncoherenceRow>& buildings,
                                       const QList<IncoherenceRow>& units) {
  // The transaction gone ends here (on the server it was rolled back with its connection):
  // the next statement connects again.
  transaction_.rollback();
  if (markedLost_) {
    markTransaction(db_, false);
    markedLost_ = false;
  }
  const ArchiveWrite written = writeAgain(buildings, units);
  if (written == ArchiveWrite::NotDone) {
    transaction_.rollback();
    standBy(kept_);
    return written;
  }
  return ended(written);
}

ArchiveWrite OutcomeSession::writeAgain(const QList<IncoherenceRow>& buildings,
                                        const QList<IncoherenceRow>& units) {
  if (!holdAgain(WriteAgainTexts(outcome_.protocollo, kept_, lossState_))) return ArchiveWrite::NotDone;
  // Found as read: a save not known to be done is surely not in the archive.
  if (kept_ == OutcomeKept::Unknown) kept_ = OutcomeKept::NotSaved;
  const WriteAgainTexts texts(outcome_.protocollo, kept_, lossState_);
  const DocumentIncoherences written = incoherences();
  QSqlError error = written.writeOver(IncoherenceKind::Building, buildingsRead_, buildings);
  if (!error.isValid()) error = written.writeOver(IncoherenceKind::Unit, unitsRead_, units);
  if (!error.isValid()) error = writeOutcomeRow();
  if (error.isValid()) {
    fail(texts.failed(error));
    return ArchiveWrite::NotDone;
  }
  const ArchiveWrite committed = transaction_.commit(outcomeRow());
  if (committed == ArchiveWrite::NotDone) fail(texts.failed(transaction_.error()));
  return committed;
}

bool OutcomeSession::holdAgain(const WriteAgainTexts& texts) {
  // Connected again: the archive's hold and the restore's mark come first.
  if (!transaction_.begin()) {
    const QSqlError error = transaction_.error();
    if (isLayerRefusal(error)) return fail(texts.refused(error));
    return fail(connectionLost(db_, error) ? texts.notConnected(error) : texts.failed(error));
  }
  HeldRow::Found found = document_.hold();
  // Held by this desk's own old session, which the server keeps until it notices that the
  // network dropped: that session is ended and the document held once more.
  if (found == HeldRow::Found::HeldByAnother) found = document_.holdAgainEndingOurOwn(transaction_);
  switch (found) {
    case HeldRow::Found::HeldByAnother: return fail(texts.heldByAnother());
    case HeldRow::Found::Gone: return fail(texts.gone());
    case HeldRow::Found::Changed: return fail(texts.changed());
    case HeldRow::Found::Failed: return fail(texts.failed(document_.error()));
    case HeldRow::Found::AsRead: break;
  }
  QList<IncoherenceRow> buildingsNow, unitsNow;
  QSqlError error = incoherences().read(IncoherenceKind::Building, &buildingsNow);
  if (!error.isValid()) error = incoherences().read(IncoherenceKind::Unit, &unitsNow);
  if (error.isValid()) return fail(texts.failed(error));
  if (!sameIncoherences(IncoherenceKind::Building, buildingsNow, buildingsRead_) ||
      !sameIncoherences(IncoherenceKind::Unit, unitsNow, unitsRead_))
    return fail(texts.changed());
  checked_ = true;
  return true;
}

}  // namespace pelorin
