#include "desk/core/review/OutcomeSession.h"

#include <QVariant>

#include "desk/core/archive/ArchiveConnection.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/review/OutcomeSaveAgain.h"

namespace pelorin {

namespace {

// The document row's fields the session reads, edits and finds as read.
const QStringList kDocumentFields{QStringLiteral("ID_ORVEL"),       QStringLiteral("PROTOCOLLO"),
                                  QStringLiteral("ESITOCONTROLLO"), QStringLiteral("TIPOCOERENZA"),
                                  QStringLiteral("DA_INVIARE"),     QStringLiteral("DATA_INVIO")};

const QString kNothingOpen = QStringLiteral("Nessuna operazione in corso");

}  // namespace

OutcomeSession::OutcomeSession(const QSqlDatabase& db)
    : db_(db),
      transaction_(db),
      document_(db, QStringLiteral("ORVEL"), QStringLiteral("ID_ORVEL"), kDocumentFields) {}

OutcomeSession::~OutcomeSession() {
  if (active_) rollback();
}

bool OutcomeSession::fail(const QString& what, const QString& detail) {
  error_ = detail.isEmpty() ? what : what + QLatin1Char('\r') + detail;
  return false;
}

bool OutcomeSession::failed(const QString& what, const QSqlError& error) {
  if (connectionLost(db_, error)) {
    lose(withLostConnectionCode(db_, error));
    return fail(outcomeLostText(outcome_.protocollo));
  }
  return fail(what, archiveFailureMessage(error));
}

void OutcomeSession::lose(const QSqlError& error) {
  loss_ = error;
  standBy(OutcomeKept::Lost);
}

bool OutcomeSession::begin(qint64 idOrvel) {
  error_.clear();
  if (active_) return fail(QStringLiteral("Operazione già in corso"));
  const QString cannotOpen = QStringLiteral("Impossibile aprire l'esito del documento.");
  if (!transaction_.begin()) return fail(cannotOpen, archiveFailureMessage(transaction_.error()));
  active_ = true;
  checked_ = changedMeanwhile_ = false;
  kept_ = OutcomeKept::InTransaction;
  loss_ = QSqlError();
  const HeldRow::Found found = document_.read(idOrvel);
  if (found != HeldRow::Found::AsRead) {
    // A document truly not there, or an archive that could not say.
    const QSqlError error = document_.error();
    rollback();
    if (found == HeldRow::Found::Gone) return fail(QStringLiteral("Documento non trovato"));
    return fail(cannotOpen, archiveFailureMessage(error));
  }
  const auto text = [this](const char* field) { return document_.value(QLatin1String(field)).toString(); };
  outcome_ = {document_.value(QStringLiteral("ID_ORVEL")).toLongLong(),
              text("PROTOCOLLO"),
              text("ESITOCONTROLLO"),
              text("TIPOCOERENZA"),
              text("DA_INVIARE"),
              text("DATA_INVIO")};
  // As read, for the clerk's work to be written again over them should the transaction go.
  QSqlError error = incoherences().read(IncoherenceKind::Building, &buildingsRead_);
  if (!error.isValid()) error = incoherences().read(IncoherenceKind::Unit, &unitsRead_);
  if (error.isValid()) {
    rollback();
    return fail(cannotOpen, archiveFailureMessage(error));
  }
  return true;
}

bool OutcomeSession::refuse(const QString& text) {
  rollback();
  changedMeanwhile_ = true;
  return fail(text);
}

bool OutcomeSession::stillAsRead() {
  const QString& protocollo = outcome_.protocollo;
  if (kept_ == OutcomeKept::Lost) return fail(outcomeLostText(protocollo));
  if (kept_ != OutcomeKept::InTransaction) return fail(outcomeRowsRefusedText(protocollo, kept_));
  if (checked_) return true;
  switch (document_.hold()) {
    case HeldRow::Found::AsRead: checked_ = true; return true;
    case HeldRow::Found::HeldByAnother: return refuse(outcomeHeldText(protocollo));
    case HeldRow::Found::Gone: return refuse(outcomeGoneText(protocollo));
    case HeldRow::Found::Changed: return refuse(outcomeChangedText(protocollo));
    case HeldRow::Found::Failed: break;
  }
  const QSqlError error = document_.error();
  if (connectionLost(db_, error)) return failed({}, error);
  rollback();
  return fail(QStringLiteral("L'esito non può essere salvato"), archiveFailureMessage(error));
}

bool OutcomeSession::hold() {
  error_.clear();
  if (!active_) return fail(kNothingOpen);
  // Nothing is held while the transaction is gone: "Salva" holds the document again.
  return lost() || stillAsRead();
}

bool OutcomeSession::findLoss() {
  if (lost()) return true;
  QString state;
  if (!active_ || !serverEndedSession(db_, &state)) return false;
  lose(connectionClosedError(state));
  return true;
}

bool OutcomeSession::rowsWritable() {
  if (!findLoss()) return true;
  return fail(outcomeRowsRefusedText(outcome_.protocollo, kept_));
}

// Lost, the server rolled the transaction back, and it ends here too. Left open on a
// connection made again, the window's lists would write each row at once, outside any
// transaction: the layer keeps the connection closed, every statement refused, until "Salva";
// so too after a save whose answer was lost with its connection. A save not done leaves the
// connection as it is: the window writes no row meanwhile (rowsWritable).
void OutcomeSession::standBy(OutcomeKept why) {
  kept_ = why;
  checked_ = false;
  if (why != OutcomeKept::Lost && why != OutcomeKept::Unknown) return;
  keepConnectionClosed(db_);
  transaction_.rollback();
}

int OutcomeSession::count(IncoherenceKind kind) const { return incoherences().count(kind); }

QList<IncoherenceRow> OutcomeSession::rows(IncoherenceKind kind) const {
  QList<IncoherenceRow> list;
  incoherences().read(kind, &list);
  return list;
}

std::optional<IncoherenceRow> OutcomeSession::row(IncoherenceKind kind, qint64 id) const {
  return incoherences().row(kind, id);
}

bool OutcomeSession::insert(IncoherenceKind kind, IncoherenceRow& row) {
  if (!stillAsRead()) return false;
  if (const QSqlError error = incoherences().insert(kind, row); error.isValid())
    return failed(QStringLiteral("Errore durante il salvataggio della voce"), error);
  return true;
}

bool OutcomeSession::update(IncoherenceKind kind, const IncoherenceRow& row) {
  if (!stillAsRead()) return false;
  if (const QSqlError error = incoherences().update(kind, row); error.isValid())
    return failed(QStringLiteral("Errore durante il salvataggio della voce"), error);
  return true;
}

bool OutcomeSession::remove(IncoherenceKind kind, qint64 id) {
  if (!stillAsRead()) return false;
  if (const QSqlError error = incoherences().remove(kind, id); error.isValid())
    return failed(QStringLiteral("Errore durante l'eliminazione della voce"), error);
  return true;
}

bool OutcomeSession::canSave() {
  error_.clear();
  if (!active_) return fail(kNothingOpen);
  const bool lostBefore = lost();
  if (stillAsRead()) {
    // The row as it stands, written again inside the transaction: commit writes it anyway.
    ArchiveQuery q(db_);
    q.prepare(QStringLiteral("update ORVEL set DA_INVIARE = DA_INVIARE where (ID_ORVEL = :id)"));
    q.bindValue(QStringLiteral(":id"), outcome_.idOrvel);
    if (q.exec()) return true;
    failed(QStringLiteral("L'esito non può essere salvato"), q.lastError());
  }
  // Lost now, at "Salva": not saved, the work kept for the next one.
  if (!lostBefore && kept_ == OutcomeKept::Lost) error_ = outcomeNotSavedText(outcome_.protocollo, loss_);
  return false;
}

ArchiveWrite OutcomeSession::save(const QList<IncoherenceRow>& buildings,
                                  const QList<IncoherenceRow>& units) {
  error_.clear();
  if (!active_) {
    fail(kNothingOpen);
    return ArchiveWrite::NotDone;
  }
  // Checked now, after the question too: a session that went while it was asked is written again.
  if (findLoss()) return saveAgain(buildings, units);
  return commit();
}

ArchiveWrite OutcomeSession::commit() {
  error_.clear();
  if (!active_) {
    fail(kNothingOpen);
    return ArchiveWrite::NotDone;
  }
  if (!stillAsRead()) return ArchiveWrite::NotDone;
  if (const QSqlError error = writeOutcomeRow(db_, outcome_); error.isValid()) return notSaved(error);
  const ArchiveWrite written = transaction_.commit(outcomeWrittenRow(outcome_.idOrvel));
  if (written == ArchiveWrite::NotDone) return notSaved(transaction_.error());
  return ended(written);
}

// Rolled back, the clerk's rows written in the transaction went with it: the window, which
// still shows them, writes them again at the next "Salva".
ArchiveWrite OutcomeSession::notSaved(const QSqlError& cause) {
  transaction_.rollback();
  error_ = outcomeNotSavedText(outcome_.protocollo, cause);
  if (connectionLost(db_, cause))
    lose(withLostConnectionCode(db_, cause));
  else
    standBy(OutcomeKept::NotSaved);
  return ArchiveWrite::NotDone;
}

ArchiveWrite OutcomeSession::saveAgain(const QList<IncoherenceRow>& buildings,
                                       const QList<IncoherenceRow>& units) {
  // The transaction gone ends here (on the server it was rolled back with its connection):
  // the next statement connects again.
  transaction_.rollback();
  if (kept_ == OutcomeKept::Lost || kept_ == OutcomeKept::Unknown) allowReconnect(db_);
  OutcomeSaveAgain again(db_, transaction_, document_, {buildingsRead_, unitsRead_},
                         WriteAgainTexts(outcome_.protocollo, kept_, loss_.nativeErrorCode()));
  const ArchiveWrite written = again.write(outcome_, buildings, units);
  if (written == ArchiveWrite::NotDone) {
    error_ = again.error();
    transaction_.rollback();
    standBy(again.kept());
    return written;
  }
  return ended(written);
}

ArchiveWrite OutcomeSession::ended(ArchiveWrite written) {
  if (written == ArchiveWrite::Unknown) {
    // Nobody knows whether the work is in the archive: the window keeps it, and "Salva"
    // writes it again only over the document still as read (the save surely not there).
    const QSqlError lost = transaction_.error();
    error_ = outcomeUnknownText(lost, outcome_.protocollo);
    loss_ = lost;
    standBy(OutcomeKept::Unknown);
    return written;
  }
  active_ = false;
  kept_ = OutcomeKept::InTransaction;
  if (written == ArchiveWrite::DiskUnconfirmed) error_ = outcomeDiskUnconfirmedText(db_, outcome_.protocollo);
  return written;
}

void OutcomeSession::rollback() {
  if (!active_) return;
  transaction_.rollback();
  if (kept_ == OutcomeKept::Lost || kept_ == OutcomeKept::Unknown) allowReconnect(db_);
  active_ = false;
  kept_ = OutcomeKept::InTransaction;
}

}  // namespace pelorin
