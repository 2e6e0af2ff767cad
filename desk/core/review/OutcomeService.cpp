/*
 * Implements the outcome session. begin opens a transaction, reads the document row with a version
 * text and keeps the incoherences as read. insert, update, remove and canSave each pass
 * stillAsRead, whose first call in a transaction locks the row and checks its version, and commit
 * writes the outcome row and commits. When the server drops the transaction, standBy closes and
 * marks the connection so nothing is written. saveAgain then opens a new transaction, checks the
 * document and its rows against the copies read and writes the window's rows over them.
 */
#include "desk/core/review/OutcomeService.h"

#include <algorithm>

#include <QSet>
#include <QSqlError>
#include <QSqlRecord>
#include <QVariant>

#include "desk/core/archive/ArchiveConnection.h"
#include "desk/core/archive/ArchiveDialect.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/ServerCommitCheck.h"
#include "desk/core/context/Messages.h"

namespace pelorin {

namespace {

const QString kConferma = QStringLiteral("Conferma");

QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// A valid date is bound as ISO YYYY-MM-DD text and an invalid or null one as SQL null;
// incoherenceRow reads it back with the same format.
QVariant dateOrNull(const QDate& d) { return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(); }

// Columns every incoherence row has, in the order they are bound.
const QStringList kCommonColumns{
    QStringLiteral("SEZIONE_AMM"),  QStringLiteral("SEZIONE"),      QStringLiteral("FOGLIO"),
    QStringLiteral("NUMERO"),       QStringLiteral("DENOMINATORE"), QStringLiteral("SUBALTERNO"),
    QStringLiteral("EDIFICIALITA"), QStringLiteral("SOPRALLUOGO"),  QStringLiteral("ULTIMAZ_LAVORI"),
    QStringLiteral("ALLEGATO"),     QStringLiteral("TIPO_ALLEGATO")};
const QStringList kUnitColumns{QStringLiteral("FLAG_CONSISTENZA"), QStringLiteral("FLAG_DESTINAZIONE"),
                               QStringLiteral("FLAG_CLASSAMENTO"), QStringLiteral("FLAG_PLANIMETRIA")};

// Unit rows carry the eleven common columns followed by the four flags, fifteen in all; building
// rows carry only the eleven.
QStringList columns(IncoherenceKind kind) {
  return kind == IncoherenceKind::Unit ? kCommonColumns + kUnitColumns : kCommonColumns;
}

// The values come in exactly the order of columns(kind), so positional binding in insertRow and
// updateRow pairs each one with its column. With no attachment data, both the data (a typed null
// byte array) and the type (empty text) are bound empty, so a type is never stored without data.
QVariantList values(IncoherenceKind kind, const IncoherenceRow& r) {
  QVariantList v{
      r.ref.sezioneAmm,
      r.ref.sezione,
      r.ref.foglio,
      r.ref.numero,
      r.ref.denominatore,
      r.ref.subalterno,
      r.ref.edificialita,
      r.sopralluogo,
      dateOrNull(r.ultimazLavori),
      r.allegato.data.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(r.allegato.data),
      r.allegato.data.isEmpty() ? QVariant(QString()) : QVariant(r.allegato.kind)};
  if (kind == IncoherenceKind::Unit)
    v << r.flagConsistenza << r.flagDestinazione << r.flagClassamento << r.flagPlanimetria;
  return v;
}

// The document row's fields and version as one text, a null told from an empty text.
QString versionOf(const ArchiveQuery& q) {
  // Every selected column is included, the version expression from readStatement too, so a change
  // to any read field changes the text. A null becomes a one-character marker so that it differs
  // from an empty text.
  QStringList fields;
  for (int i = 0; i < q.record().count(); ++i)
    fields << (q.value(i).isNull() ? QStringLiteral("\u0001") : q.value(i).toString());
  return fields.join(QChar(0x1f));
}

// Rows must match pairwise, in order, by key and by every bound value, so the same rows in another
// order count as different. Both lists come from readRows, which orders them by key.
bool sameRows(IncoherenceKind kind, const QList<IncoherenceRow>& a, const QList<IncoherenceRow>& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a.at(i).id != b.at(i).id || values(kind, a.at(i)) != values(kind, b.at(i))) return false;
  return true;
}

}  // namespace

// Columns are found by name, so select * works whatever their order. A building record leaves the
// four flags at the struct's "N" defaults, an unreadable ULTIMAZ_LAVORI gives a null date, and a
// record without the key column gives id 0.
IncoherenceRow incoherenceRow(IncoherenceKind kind, const QSqlRecord& rec) {
  IncoherenceRow r;
  auto s = [&](const char* f) { return rec.value(QLatin1String(f)).toString(); };
  r.id = rec.value(incoherenceKey(kind)).toLongLong();
  r.ref = {s("SEZIONE_AMM"),  s("SEZIONE"),    s("FOGLIO"),      s("NUMERO"),
           s("DENOMINATORE"), s("SUBALTERNO"), s("EDIFICIALITA")};
  r.sopralluogo = s("SOPRALLUOGO");
  r.ultimazLavori = QDate::fromString(s("ULTIMAZ_LAVORI"), Qt::ISODate);
  r.allegato.data = rec.value(QStringLiteral("ALLEGATO")).toByteArray();
  r.allegato.kind = s("TIPO_ALLEGATO");
  if (kind == IncoherenceKind::Unit) {
    r.flagConsistenza = s("FLAG_CONSISTENZA");
    r.flagDestinazione = s("FLAG_DESTINAZIONE");
    r.flagClassamento = s("FLAG_CLASSAMENTO");
    r.flagPlanimetria = s("FLAG_PLANIMETRIA");
  }
  return r;
}

OutcomeGroups outcomeGroups(const QString& esito) {
  return {esito == QLatin1String("DC"), esito == QLatin1String("DI")};
}

const QStringList& outcomeCodes() {
  static const QStringList codes{QString(), QStringLiteral("DC"), QStringLiteral("DI"), QStringLiteral("AI")};
  return codes;
}

QString outcomeLabel(const QString& esito) {
  if (esito == QLatin1String("DC")) return QStringLiteral("Dichiarazione Coerente");
  if (esito == QLatin1String("DI")) return QStringLiteral("Dichiarazione Incoerente");
  if (esito == QLatin1String("AI")) return QStringLiteral("Assenza Informazioni");
  return {};
}

QString outcomeProblem(const CheckOutcome& o, int buildingRows, int unitRows) {
  if (o.esito == QLatin1String("DC"))
    return o.tipoCoerenza.isEmpty() ? QStringLiteral("Indicare il tipo di coerenza riscontrato") : QString();
  if (o.esito == QLatin1String("DI"))
    return buildingRows + unitRows == 0
               ? QStringLiteral("Indicare almeno un elemento nei fabbricati o nelle U.I.U")
               : QString();
  if (o.esito == QLatin1String("AI")) return {};
  return QStringLiteral("Indicare l'esito del controllo");
}

bool confirmSave(CheckOutcome& o, int buildingRows, int unitRows, Messages& messages) {
  const QString problem = outcomeProblem(o, buildingRows, unitRows);
  if (!problem.isEmpty())
    messages.information(QStringLiteral("Sono stati rilevati i seguenti problemi:") + QLatin1Char('\r') +
                         problem);
  // Asked even after a problem: the mark is kept in the row being edited.
  if (o.daInviare != QLatin1String("S") &&
      messages.question(QStringLiteral("Si vogliono inviare i dati con la prossima trasmissione?"), kConferma,
                        Messages::Default::Yes))
    o.daInviare = QStringLiteral("S");
  return problem.isEmpty();
}

QString documentInUseText(const QString& protocollo) {
  return QStringLiteral(
             "Il documento %1 è in uso da un altro utente (per esempio ne sta modificando l'esito): la "
             "modifica non è stata registrata.\rAttendere che l'altro utente abbia terminato, poi ripetere "
             "l'operazione.")
      .arg(protocollo);
}

bool confirmCancel(Messages& messages) {
  return messages.question(QStringLiteral("Annullare l'operazione?"), kConferma, Messages::Default::No);
}

bool confirmDeleteRow(Messages& messages) {
  return messages.question(QStringLiteral("Si vuole eliminare la voce selezionata?"), kConferma,
                           Messages::Default::No);
}

QString incoherenceTable(IncoherenceKind kind) {
  return kind == IncoherenceKind::Unit ? QStringLiteral("ESITOUIU") : QStringLiteral("ESITOFAB");
}

QString incoherenceKey(IncoherenceKind kind) {
  return kind == IncoherenceKind::Unit ? QStringLiteral("ID_ESITOUIU") : QStringLiteral("ID_ESITOFAB");
}

void listIncoherences(ArchiveListModel& list, IncoherenceKind kind, qint64 idOrvel) {
  list.setList(incoherenceTable(kind), incoherenceKey(kind));
  // The document's key is a number from the archive; written into the filter, the
  // rows the list's own edits read back are filtered alike.
  list.setFilter(QStringLiteral("ID_ORVEL = %1").arg(idOrvel));
}

// Built from a default IncoherenceRow, so a row added in a list starts with the same "N" values as
// one made in code: SOPRALLUOGO for both kinds, plus the four flags, named from kUnitColumns, for
// units.
QList<QPair<QString, QVariant>> incoherenceDefaults(IncoherenceKind kind) {
  const IncoherenceRow fresh;
  QList<QPair<QString, QVariant>> values{{QStringLiteral("SOPRALLUOGO"), fresh.sopralluogo}};
  if (kind == IncoherenceKind::Unit)
    values << QPair<QString, QVariant>{kUnitColumns.at(0), fresh.flagConsistenza}
           << QPair<QString, QVariant>{kUnitColumns.at(1), fresh.flagDestinazione}
           << QPair<QString, QVariant>{kUnitColumns.at(2), fresh.flagClassamento}
           << QPair<QString, QVariant>{kUnitColumns.at(3), fresh.flagPlanimetria};
  return values;
}

// A session still active when destroyed has its transaction rolled back, so work not committed is
// dropped.
OutcomeSession::~OutcomeSession() {
  if (active_) rollback();
}

// Joins the headline and the archive's detail with a carriage return, and an empty detail leaves
// the headline alone. It always returns false, so a caller can return it directly.
bool OutcomeSession::fail(const QString& what, const QString& detail) {
  error_ = detail.isEmpty() ? what : what + QLatin1Char('\r') + detail;
  return false;
}

namespace {

QString lostText(const QString& protocollo) {
  return QStringLiteral(
             "Il collegamento con il server dell'archivio si è interrotto mentre l'esito del documento %1 "
             "era aperto: la modifica non è stata registrata.\rLe modifiche fatte finora sono ancora nella "
             "finestra: premere Salva per registrarle.")
      .arg(protocollo);
}

}  // namespace

// A dropped connection does not end the session: standBy keeps it active and lost, and the clerk
// is told to press Salva, with `what` not used. Any other error leaves the session as it was and
// only composes the text.
bool OutcomeSession::failed(const QString& what, const QSqlError& error) {
  if (connectionLost(db_, error)) {
    standBy();
    return fail(lostText(outcome_.protocollo), {});
  }
  return fail(what, archiveFailureMessage(error));
}

// A second begin while active is refused. Flags left by an earlier session (checked, lost, the
// save-again result, the recorded holder) are cleared first. The document row and both lists are
// then read inside the new transaction, and any failure rolls back so the session ends inactive.
bool OutcomeSession::begin(qint64 idOrvel) {
  error_.clear();
  if (active_) return fail(QStringLiteral("Operazione già in corso"), {});
  const QString cannotOpen = QStringLiteral("Impossibile aprire l'esito del documento.");
  if (!transaction_.begin()) return fail(cannotOpen, archiveFailureMessage(transaction_.error()));
  active_ = true;
  checked_ = changedMeanwhile_ = lost_ = false;
  savedAgain_.reset();
  holder_ = {};
  ArchiveQuery q(db_);
  q.prepare(readStatement());
  q.bindValue(QStringLiteral(":id"), idOrvel);
  const bool found = q.exec() && q.next();
  if (!found) {
    // A document truly not there, or an archive that could not say.
    const QSqlError error = q.lastError();
    rollback();
    if (error.isValid()) return fail(cannotOpen, archiveFailureMessage(error));
    return fail(QStringLiteral("Documento non trovato"), {});
  }
  // Positional reads follow readStatement's column order: key, protocol, outcome, coherence type,
  // transmission mark, send date.
  outcome_ = {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
              q.value(3).toString(),   q.value(4).toString(), q.value(5).toString()};
  version_ = versionOf(q);
  // As read, for the clerk's work to be written again over them should the transaction be lost.
  QSqlError error;
  if (!readRows(IncoherenceKind::Building, &buildingsRead_, &error) ||
      !readRows(IncoherenceKind::Unit, &unitsRead_, &error)) {
    rollback();
    return fail(cannotOpen, archiveFailureMessage(error));
  }
  return true;
}

// The seventh column is the archive's row-version expression from rowVersion, so versionOf covers
// the fields and the version together. checkRow adds the lock clause to this same text.
QString OutcomeSession::readStatement() const {
  return QStringLiteral(
             "select ID_ORVEL, PROTOCOLLO, ESITOCONTROLLO, TIPOCOERENZA, DA_INVIARE, DATA_INVIO, %1 "
             "from ORVEL where (ID_ORVEL = :id)")
      .arg(rowVersion(db_));
}

// Used when the document is held, gone or changed. The transaction ends, so the session is no
// longer active, and changedMeanwhile_ records why.
bool OutcomeSession::refuse(const QString& text) {
  rollback();
  changedMeanwhile_ = true;
  return fail(text, {});
}

// Re-reads the document with a write lock. An exec error from the row being held is Held, and any
// other error is Failed with *error set. No row is Gone; otherwise the version text decides
// between Yes and Changed. Once the row is locked, holder_ records the server transaction that
// holds it.
OutcomeSession::AsRead OutcomeSession::checkRow(QSqlError* error) {
  ArchiveQuery q(db_);
  q.prepare(readStatement() + lockedForWrite(db_));
  q.bindValue(QStringLiteral(":id"), outcome_.idOrvel);
  if (!q.exec()) {
    *error = q.lastError();
    return rowHeldByAnother(*error) ? AsRead::Held : AsRead::Failed;
  }
  if (!q.next()) return AsRead::Gone;
  const bool asRead = versionOf(q) == version_;
  // The session that holds it, to be ended should it outlive its connection.
  holder_ = heldTransaction(db_);
  return asRead ? AsRead::Yes : AsRead::Changed;
}

// The hold refused spoilt the transaction: it ends here, and the next begins on the same
// connection.
bool OutcomeSession::endOwnLingeringHold() {
  // Returns false without touching the transaction unless checkRow recorded a holder earlier. With
  // one, the current transaction is rolled back and the result tells whether that old server
  // session was ended.
  if (!holder_.known()) return false;
  const ServerTransactionId old = holder_;
  transaction_.rollback();
  return endLingeringSession(db_, old);
}

// The first call after a begin checks and locks the row, and later calls return true at once
// through checked_ until standBy or a new begin clears it. Held, Gone and Changed end the session
// through refuse. A plain failure ends it too, unless the connection dropped, which leads to
// standBy instead.
bool OutcomeSession::stillAsRead() {
  if (lost_) return fail(lostText(outcome_.protocollo), {});
  if (checked_) return true;
  const QString& protocollo = outcome_.protocollo;
  QSqlError error;
  switch (checkRow(&error)) {
    case AsRead::Yes: checked_ = true; return true;
    case AsRead::Held:
      return refuse(
          QStringLiteral("L'esito del documento %1 non può essere modificato ora: un altro utente sta "
                         "lavorando all'esito di questo documento.\rAttendere che l'altro utente abbia "
                         "chiuso l'esito del documento, poi aprire di nuovo l'esito e ripetere le modifiche.")
              .arg(protocollo));
    case AsRead::Gone:
      return refuse(QStringLiteral("L'esito del documento %1 non è stato salvato: nel frattempo un altro "
                                   "utente ha eliminato il documento dall'archivio.\rL'elenco mostra ora i "
                                   "documenti come sono nell'archivio.")
                        .arg(protocollo));
    case AsRead::Changed:
      return refuse(QStringLiteral("L'esito del documento %1 non è stato salvato: nel frattempo un altro "
                                   "utente lo ha modificato.\rL'elenco mostra ora il documento com'è "
                                   "nell'archivio: aprire di nuovo l'esito per ripetere le modifiche.")
                        .arg(protocollo));
    case AsRead::Failed: break;
  }
  if (connectionLost(db_, error)) return failed({}, error);
  rollback();
  return fail(QStringLiteral("L'esito non può essere salvato"), archiveFailureMessage(error));
}

// While lost, this returns true without touching the archive, so the window keeps editing;
// otherwise the first hold locks and checks the document.
bool OutcomeSession::hold() {
  error_.clear();
  if (!active_) return fail(QStringLiteral("Nessuna operazione in corso"), {});
  // Nothing is held while lost: "Salva" holds the document again.
  return lost_ || stillAsRead();
}

// Checked only while active: when serverEndedSession reports the session ended, standBy runs once,
// and later calls answer from lost_.
bool OutcomeSession::lost() {
  if (lost_) return true;
  if (!active_ || !serverEndedSession(db_)) return false;
  standBy();
  return true;
}

// The server rolled the transaction back. Left open on a connection made again, the dialog's
// lists would write each row at once, outside any transaction: the connection stays closed and
// marked inside one, so that every statement is refused until "Salva".
void OutcomeSession::standBy() {
  lost_ = true;
  checked_ = false;
  db_.close();
  // The mark is set only when no transaction is open here, and only once; markedLost_ lets
  // rollback and saveAgain take it off again.
  if (!transaction_.active() && !markedLost_) {
    markTransaction(db_, true);
    markedLost_ = true;
  }
}

// Clears the list first, then reads one document's rows ordered by key, the order sameRows relies
// on. On an exec failure the list stays empty and *error is set.
bool OutcomeSession::readRows(IncoherenceKind kind, QList<IncoherenceRow>* list, QSqlError* error) const {
  list->clear();
  ArchiveQuery q(db_);
  q.prepare(QStringLiteral("select * from %1 where (ID_ORVEL = :id) order by %2")
                .arg(incoherenceTable(kind), incoherenceKey(kind)));
  q.bindValue(QStringLiteral(":id"), outcome_.idOrvel);
  if (!q.exec()) {
    *error = q.lastError();
    return false;
  }
  while (q.next()) list->append(incoherenceRow(kind, q.record()));
  return true;
}

// Answers 0 when the statement fails as well as when there are no rows, so a failure cannot be
// told from an empty list here.
int OutcomeSession::count(IncoherenceKind kind) const {
  ArchiveQuery q(db_);
  q.prepare(QStringLiteral("select count(*) from %1 where (ID_ORVEL = :id)").arg(incoherenceTable(kind)));
  q.bindValue(QStringLiteral(":id"), outcome_.idOrvel);
  return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

// The error is dropped, so a failed read yields an empty list.
QList<IncoherenceRow> OutcomeSession::rows(IncoherenceKind kind) const {
  QList<IncoherenceRow> list;
  QSqlError error;
  readRows(kind, &list, &error);
  return list;
}

// Filtered by the document too, so the key of another document's row gives nullopt, as does any
// failure.
std::optional<IncoherenceRow> OutcomeSession::row(IncoherenceKind kind, qint64 id) const {
  ArchiveQuery q(db_);
  q.prepare(QStringLiteral("select * from %1 where (%2 = :id) and (ID_ORVEL = :orvel)")
                .arg(incoherenceTable(kind), incoherenceKey(kind)));
  q.bindValue(QStringLiteral(":id"), id);
  q.bindValue(QStringLiteral(":orvel"), outcome_.idOrvel);
  if (!q.exec() || !q.next()) return std::nullopt;
  return incoherenceRow(kind, q.record());
}

QSqlError OutcomeSession::insertRow(IncoherenceKind kind, IncoherenceRow& row) {
  const QStringList cols = columns(kind);
  QStringList marks;
  // The loop runs one extra time for ID_ORVEL: eleven building columns give twelve marks, and
  // fifteen unit columns give sixteen.
  for (qsizetype i = 0; i <= cols.size(); ++i) marks << QStringLiteral("?");
  ArchiveQuery q(db_);
  // prepareInsert is told the key column so that insertedKey can return the key the archive gave
  // the new row.
  q.prepareInsert(
      QStringLiteral("insert into %1 (ID_ORVEL, %2) values (%3)")
          .arg(incoherenceTable(kind), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
      incoherenceKey(kind));
  q.addBindValue(outcome_.idOrvel);
  for (const QVariant& v : values(kind, row)) q.addBindValue(v);
  if (!q.exec()) return q.lastError();
  row.id = q.insertedKey();
  return {};
}

// Bound positionally: the column values in columns(kind) order, then the row key, then the
// document key, matching the placeholders in the statement.
QSqlError OutcomeSession::updateRow(IncoherenceKind kind, const IncoherenceRow& row) {
  QStringList sets;
  for (const QString& c : columns(kind)) sets << c + QStringLiteral(" = ?");
  ArchiveQuery q(db_);
  q.prepare(QStringLiteral("update %1 set %2 where (%3 = ?) and (ID_ORVEL = ?)")
                .arg(incoherenceTable(kind), sets.join(QStringLiteral(", ")), incoherenceKey(kind)));
  for (const QVariant& v : values(kind, row)) q.addBindValue(v);
  q.addBindValue(row.id);
  q.addBindValue(outcome_.idOrvel);
  return q.exec() ? QSqlError() : q.lastError();
}

// Limited to this document like row(). A delete that finds no row still runs, so it is not an
// error.
QSqlError OutcomeSession::removeRow(IncoherenceKind kind, qint64 id) {
  ArchiveQuery q(db_);
  q.prepare(QStringLiteral("delete from %1 where (%2 = :id) and (ID_ORVEL = :orvel)")
                .arg(incoherenceTable(kind), incoherenceKey(kind)));
  q.bindValue(QStringLiteral(":id"), id);
  q.bindValue(QStringLiteral(":orvel"), outcome_.idOrvel);
  return q.exec() ? QSqlError() : q.lastError();
}

// The first write of a transaction passes through stillAsRead, so no row is written before the
// document is locked and found as read. A connection dropped while writing puts the session in
// standBy rather than ending it.
bool OutcomeSession::insert(IncoherenceKind kind, IncoherenceRow& row) {
  if (!stillAsRead()) return false;
  if (const QSqlError error = insertRow(kind, row); error.isValid())
    return failed(QStringLiteral("Errore durante il salvataggio della voce"), error);
  return true;
}

bool OutcomeSession::update(IncoherenceKind kind, const IncoherenceRow& row) {
  if (!stillAsRead()) return false;
  if (const QSqlError error = updateRow(kind, row); error.isValid())
    return failed(QStringLiteral("Errore durante il salvataggio della voce"), error);
  return true;
}

bool OutcomeSession::remove(IncoherenceKind kind, qint64 id) {
  if (!stillAsRead()) return false;
  if (const QSqlError error = removeRow(kind, id); error.isValid())
    return failed(QStringLiteral("Errore durante l'eliminazione della voce"), error);
  return true;
}

// Used before the save questions: it confirms the session, locks the document if that has not been
// done yet and runs an update of the document row. A failure to write that row therefore shows
// before the clerk is asked anything.
bool OutcomeSession::canSave() {
  error_.clear();
  if (!active_) return fail(QStringLiteral("Nessuna operazione in corso"), {});
  if (!stillAsRead()) return false;
  // The row as it stands, written again inside the transaction: commit writes it anyway.
  ArchiveQuery q(db_);
  q.prepare(QStringLiteral("update ORVEL set DA_INVIARE = DA_INVIARE where (ID_ORVEL = :id)"));
  q.bindValue(QStringLiteral(":id"), outcome_.idOrvel);
  if (!q.exec()) return failed(QStringLiteral("L'esito non può essere salvato"), q.lastError());
  return true;
}

QSqlError OutcomeSession::writeOutcomeRow() {
  ArchiveQuery q(db_);
  q.prepare(
      QStringLiteral("update ORVEL set ESITOCONTROLLO = :esito, TIPOCOERENZA = :tipo, "
                     "DA_INVIARE = :inviare where (ID_ORVEL = :id)"));
  q.bindValue(QStringLiteral(":esito"), textOrNull(outcome_.esito));
  q.bindValue(QStringLiteral(":tipo"), textOrNull(outcome_.tipoCoerenza));
  q.bindValue(QStringLiteral(":inviare"), textOrNull(outcome_.daInviare));
  q.bindValue(QStringLiteral(":id"), outcome_.idOrvel);
  return q.exec() ? QSqlError() : q.lastError();
}

// The four texts describe an outcome saved whose durability was not confirmed;
// unconfirmedWriteText composes the message from them for this connection.
QString OutcomeSession::unconfirmedText() const {
  return unconfirmedWriteText(
      db_, {QStringLiteral("L'esito del documento %1 è stato salvato nell'archivio").arg(outcome_.protocollo),
            QStringLiteral("Se dopo un'interruzione di corrente l'esito del documento %1 non fosse quello "
                           "salvato, inserirlo di nuovo")
                .arg(outcome_.protocollo),
            QStringLiteral("l'esito salvato del documento %1").arg(outcome_.protocollo),
            QStringLiteral("Quando il collegamento sarà ripreso, aprire di nuovo l'esito del documento %1 "
                           "e, se non fosse quello salvato, inserirlo di nuovo")
                .arg(outcome_.protocollo)});
}

// After a saveAgain that succeeded, the stored result is returned without touching the archive, so
// a later commit does not write again.
ArchiveWrite OutcomeSession::commit() {
  if (savedAgain_) return *savedAgain_;
  error_.clear();
  if (!active_) {
    fail(QStringLiteral("Nessuna operazione in corso"), {});
    return ArchiveWrite::NotDone;
  }
  if (!stillAsRead()) return ArchiveWrite::NotDone;
  const QString notSaved = QStringLiteral("Errore durante il salvataggio dell'esito");
  if (const QSqlError error = writeOutcomeRow(); error.isValid()) {
    const QString detail = archiveFailureMessage(error);
    rollback();
    fail(notSaved, detail);
    return ArchiveWrite::NotDone;
  }
  // Cleared before the commit so that rollback and the destructor do nothing afterwards, whatever
  // the commit returns.
  active_ = false;
  const ArchiveWrite written = transaction_.commit();
  if (written == ArchiveWrite::NotDone) fail(notSaved, archiveFailureMessage(transaction_.error()));
  if (written == ArchiveWrite::Unconfirmed) error_ = unconfirmedText();
  return written;
}

// Only for an active session found lost. The lost transaction is rolled back locally and the
// connection's mark removed before writeAgain connects again. On NotDone the new transaction is
// rolled back and the session goes back to standBy, keeping the work for another Salva; otherwise
// the session ends and the result is kept for commit.
ArchiveWrite OutcomeSession::saveAgain(const QList<IncoherenceRow>& buildings,
                                       const QList<IncoherenceRow>& units) {
  error_.clear();
  if (!active_ || !lost_) {
    fail(QStringLiteral("Nessuna operazione in corso"), {});
    return ArchiveWrite::NotDone;
  }
  // The lost transaction ends here (the server has rolled it back): the next statement
  // connects again.
  transaction_.rollback();
  if (markedLost_) {
    markTransaction(db_, false);
    markedLost_ = false;
  }
  const ArchiveWrite written = writeAgain(buildings, units);
  if (written == ArchiveWrite::NotDone) {
    transaction_.rollback();
    standBy();
    return written;
  }
  active_ = lost_ = false;
  savedAgain_ = written;
  return written;
}

// Every failure path returns NotDone with a full text for the clerk, saying whether the work is
// still in the window and whether to press Salva again or close with Annulla.
ArchiveWrite OutcomeSession::writeAgain(const QList<IncoherenceRow>& buildings,
                                        const QList<IncoherenceRow>& units) {
  const QString lead = QStringLiteral(
                           "L'esito del documento %1 non è stato salvato: il collegamento con il server "
                           "dell'archivio si è interrotto mentre l'esito era aperto")
                           .arg(outcome_.protocollo);
  const QString kept = QStringLiteral("Le modifiche fatte sono ancora nella finestra");
  auto notDone = [this](const QString& text) {
    fail(text, {});
    return ArchiveWrite::NotDone;
  };
  auto writeFailed = [&](const QSqlError& error) {
    return notDone(
        lead +
        QStringLiteral(" e, ripreso il collegamento, la registrazione non è riuscita: %1. Nell'archivio "
                       "non è stato scritto nulla.\r%2: premere di nuovo Salva; se il problema si "
                       "ripete, rivolgersi a chi gestisce il server dell'archivio.")
            .arg(archiveFailureCause(error, ArchiveAdvice::Left), kept));
  };
  // Connected again: the archive's hold and the restore's mark come first.
  if (!transaction_.begin()) {
    const QSqlError error = transaction_.error();
    if (isLayerRefusal(error))
      return notDone(lead + QStringLiteral(".\r") + ownSentence(archiveFailureCause(error)));
    if (!connectionLost(db_, error)) return writeFailed(error);
    return notDone(lead + QStringLiteral(" e non è stato possibile riprenderlo: %1.\r%2: verificare il "
                                         "collegamento alla rete, poi premere di nuovo Salva; se il problema "
                                         "si ripete, rivolgersi a chi gestisce il server dell'archivio.")
                              .arg(archiveFailureCause(error, ArchiveAdvice::Left), kept));
  }
  QSqlError error;
  AsRead row = checkRow(&error);
  // Held by this desk's own old session, which the server keeps until it notices that the
  // network dropped: that session is ended and the document held once more.
  if (row == AsRead::Held && endOwnLingeringHold()) {
    // The rollback in endOwnLingeringHold ended the transaction, so a new one is begun before the
    // row is checked again.
    if (!transaction_.begin()) return writeFailed(transaction_.error());
    row = checkRow(&error);
  }
  if (row == AsRead::Held)
    return notDone(lead + QStringLiteral(" e nel frattempo un altro utente ha aperto l'esito di questo "
                                         "documento.\r%1: attendere che l'altro utente abbia chiuso l'esito "
                                         "del documento, poi premere di nuovo Salva.")
                              .arg(kept));
  if (row == AsRead::Gone)
    return notDone(lead + QStringLiteral(" e nel frattempo un altro utente ha eliminato il documento "
                                         "dall'archivio.\rL'esito non può più essere salvato: chiudere la "
                                         "finestra con Annulla."));
  if (row == AsRead::Failed) return writeFailed(error);
  QList<IncoherenceRow> buildingsNow, unitsNow;
  if (!readRows(IncoherenceKind::Building, &buildingsNow, &error) ||
      !readRows(IncoherenceKind::Unit, &unitsNow, &error))
    return writeFailed(error);
  // Changed is tested only after the rows are read, so a changed document row and a difference in
  // its incoherences give the same refusal.
  if (row == AsRead::Changed || !sameRows(IncoherenceKind::Building, buildingsNow, buildingsRead_) ||
      !sameRows(IncoherenceKind::Unit, unitsNow, unitsRead_))
    return notDone(lead + QStringLiteral(" e nel frattempo un altro utente ha modificato il documento.\r%1: "
                                         "prenderne nota, chiudere la finestra con Annulla, poi aprire di "
                                         "nuovo l'esito e ripeterle sul documento com'è ora.")
                              .arg(kept));
  // The row is now locked by this transaction and found as read, so stillAsRead needs no second
  // check.
  checked_ = true;
  // Buildings, then units, then the outcome row, then the commit; the first error stops the rest,
  // and saveAgain then rolls back.
  if (!writeRowsAgain(IncoherenceKind::Building, buildings, &error) ||
      !writeRowsAgain(IncoherenceKind::Unit, units, &error))
    return writeFailed(error);
  if (error = writeOutcomeRow(); error.isValid()) return writeFailed(error);
  const ArchiveWrite written = transaction_.commit();
  if (written == ArchiveWrite::NotDone) return writeFailed(transaction_.error());
  if (written == ArchiveWrite::Unconfirmed) error_ = unconfirmedText();
  return written;
}

// Applies the window's rows against those read at begin: read rows not shown are removed, shown
// rows whose key was not read are inserted, and rows whose values differ are updated. For example,
// with read keys 3 and 5, and 5 edited plus a new row with key 0 shown, 3 is deleted, 5 updated
// and the new row inserted.
bool OutcomeSession::writeRowsAgain(IncoherenceKind kind, const QList<IncoherenceRow>& shown,
                                    QSqlError* error) {
  *error = QSqlError();  // a row left as read writes nothing, and must not fail on an earlier error
  const QList<IncoherenceRow>& read = kind == IncoherenceKind::Unit ? unitsRead_ : buildingsRead_;
  QSet<qint64> kept;
  for (const IncoherenceRow& r : shown) kept.insert(r.id);
  for (const IncoherenceRow& r : read)
    if (!kept.contains(r.id))
      if (*error = removeRow(kind, r.id); error->isValid()) return false;
  for (const IncoherenceRow& r : shown) {
    const auto before =
        std::find_if(read.begin(), read.end(), [&r](const IncoherenceRow& x) { return x.id == r.id; });
    // The insert works on a copy, so the new key is not passed back into `shown`.
    if (before == read.end()) {
      // Added meanwhile: its key (if any) was the lost transaction's.
      IncoherenceRow added = r;
      *error = insertRow(kind, added);
    } else if (values(kind, r) != values(kind, *before)) {
      *error = updateRow(kind, r);
    }
    if (error->isValid()) return false;
  }
  return true;
}

// Does nothing when no session is active, so calling it after commit or refuse has no effect. The
// lost mark is taken off here too.
void OutcomeSession::rollback() {
  if (!active_) return;
  transaction_.rollback();
  if (markedLost_) {
    markTransaction(db_, false);
    markedLost_ = false;
  }
  active_ = false;
}

}  // namespace pelorin
