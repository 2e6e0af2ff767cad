/*
 * Writes an outcome again after its session's transaction was lost. holdAgain opens a fresh
 * transaction, takes the document row through HeldRow and compares the current incoherences with
 * those read at the start. Only then does write lay the window's rows over the read ones with
 * DocumentIncoherences::writeOver, update the outcome row and commit. Every failure goes through
 * fail, which stores the clerk's text from WriteAgainTexts and returns false, so a caller can
 * return it directly. On failure the transaction is left for its owner to roll back.
 */
#include "desk/core/review/OutcomeSaveAgain.h"

#include <QVariant>

#include <utility>

#include "desk/core/archive/ArchiveConnection.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/HeldRow.h"

namespace pelorin {

namespace {

// Empty text is bound as SQL null, so an outcome or coherence type not chosen is stored as null
// rather than as an empty string.
QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

}  // namespace

QSqlError writeOutcomeRow(const QSqlDatabase& db, const CheckOutcome& outcome) {
  ArchiveQuery q(db);
  q.prepare(
      QStringLiteral("update ORVEL set ESITOCONTROLLO = :esito, TIPOCOERENZA = :tipo, "
                     "DA_INVIARE = :inviare where (ID_ORVEL = :id)"));
  q.bindValue(QStringLiteral(":esito"), textOrNull(outcome.esito));
  q.bindValue(QStringLiteral(":tipo"), textOrNull(outcome.tipoCoerenza));
  q.bindValue(QStringLiteral(":inviare"), textOrNull(outcome.daInviare));
  q.bindValue(QStringLiteral(":id"), outcome.idOrvel);
  return q.exec() ? QSqlError() : q.lastError();
}

WrittenRow outcomeWrittenRow(qint64 idOrvel) {
  return {QStringLiteral("ORVEL"), QStringLiteral("ID_ORVEL"), idOrvel};
}

OutcomeSaveAgain::OutcomeSaveAgain(const QSqlDatabase& db, ArchiveTransaction& transaction, HeldRow& document,
                                   IncoherencesRead read, const WriteAgainTexts& texts)
    : db_(db), transaction_(transaction), document_(document), read_(std::move(read)), texts_(texts) {}

bool OutcomeSaveAgain::fail(const QString& text) {
  error_ = text;
  return false;
}

ArchiveWrite OutcomeSaveAgain::write(const CheckOutcome& outcome, const QList<IncoherenceRow>& buildings,
                                     const QList<IncoherenceRow>& units) {
  error_.clear();
  idOrvel_ = outcome.idOrvel;
  if (!holdAgain(outcome.idOrvel)) return ArchiveWrite::NotDone;
  // Found as read: a save not known to be done is surely not in the archive.
  texts_.foundAsRead();
  const DocumentIncoherences written(db_, outcome.idOrvel);
  // Buildings, then units, then the outcome row are written, and the first error stops the rest.
  // Commit is reached only when all three succeeded.
  QSqlError error = written.writeOver(IncoherenceKind::Building, read_.buildings, buildings);
  if (!error.isValid()) error = written.writeOver(IncoherenceKind::Unit, read_.units, units);
  if (!error.isValid()) error = writeOutcomeRow(db_, outcome);
  if (error.isValid()) {
    fail(texts_.failed(error));
    return ArchiveWrite::NotDone;
  }
  // The commit is given the written ORVEL row, by which ArchiveWrite proves it. Only NotDone sets
  // error(); for the other endings error() stays empty.
  const ArchiveWrite committed = transaction_.commit(outcomeWrittenRow(idOrvel_));
  if (committed == ArchiveWrite::NotDone) fail(texts_.failed(transaction_.error()));
  return committed;
}

bool OutcomeSaveAgain::holdAgain(qint64 idOrvel) {
  // Connected again: the archive's hold and the restore's mark come first.
  if (!transaction_.begin()) {
    const QSqlError error = transaction_.error();
    if (isLayerRefusal(error)) return fail(texts_.refused(error));
    return fail(connectionLost(db_, error) ? texts_.notConnected(error) : texts_.failed(error));
  }
  HeldRow::Found found = document_.hold();
  // Held by this desk's own old session, which the server keeps until it notices that the
  // network dropped: that session is ended and the document held once more.
  if (found == HeldRow::Found::HeldByAnother) found = document_.holdAgainEndingOurOwn(transaction_);
  switch (found) {
    case HeldRow::Found::HeldByAnother: return fail(texts_.heldByAnother());
    case HeldRow::Found::Gone: return fail(texts_.gone());
    case HeldRow::Found::Changed: return fail(texts_.changed());
    case HeldRow::Found::Failed: return fail(texts_.failed(document_.error()));
    case HeldRow::Found::AsRead: break;
  }
  const DocumentIncoherences incoherences(db_, idOrvel);
  QList<IncoherenceRow> buildingsNow, unitsNow;
  QSqlError error = incoherences.read(IncoherenceKind::Building, &buildingsNow);
  if (!error.isValid()) error = incoherences.read(IncoherenceKind::Unit, &unitsNow);
  if (error.isValid()) return fail(texts_.failed(error));
  // Compared in key order with the lists read at the session's start. A row added, removed or
  // edited by someone else refuses the write as changed, even when the document row itself is
  // unchanged.
  if (!sameIncoherences(IncoherenceKind::Building, buildingsNow, read_.buildings) ||
      !sameIncoherences(IncoherenceKind::Unit, unitsNow, read_.units))
    return fail(texts_.changed());
  return true;
}

}  // namespace pelorin
