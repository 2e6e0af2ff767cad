#include "desk/core/review/OutcomeService.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QVariant>

#include "desk/core/archive/ArchiveDialect.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/context/Messages.h"

namespace pelorin {

namespace {

const QString kConferma = QStringLiteral("Conferma");

QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

QVariant dateOrNull(const QDate& d) { return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(); }

// Columns every incoherence row has, in the order they are bound.
const QStringList kCommonColumns{
    QStringLiteral("SEZIONE_AMM"),  QStringLiteral("SEZIONE"),      QStringLiteral("FOGLIO"),
    QStringLiteral("NUMERO"),       QStringLiteral("DENOMINATORE"), QStringLiteral("SUBALTERNO"),
    QStringLiteral("EDIFICIALITA"), QStringLiteral("SOPRALLUOGO"),  QStringLiteral("ULTIMAZ_LAVORI"),
    QStringLiteral("ALLEGATO"),     QStringLiteral("TIPO_ALLEGATO")};
const QStringList kUnitColumns{QStringLiteral("FLAG_CONSISTENZA"), QStringLiteral("FLAG_DESTINAZIONE"),
                               QStringLiteral("FLAG_CLASSAMENTO"), QStringLiteral("FLAG_PLANIMETRIA")};

QStringList columns(IncoherenceKind kind) {
  return kind == IncoherenceKind::Unit ? kCommonColumns + kUnitColumns : kCommonColumns;
}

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
  QStringList fields;
  for (int i = 0; i < q.record().count(); ++i)
    fields << (q.value(i).isNull() ? QStringLiteral("\u0001") : q.value(i).toString());
  return fields.join(QChar(0x1f));
}

IncoherenceRow fromRecord(IncoherenceKind kind, const QSqlRecord& rec) {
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

}  // namespace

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

OutcomeSession::~OutcomeSession() {
  if (active_) rollback();
}

bool OutcomeSession::fail(const QString& what, const QString& detail) {
  error_ = detail.isEmpty() ? what : what + QLatin1Char('\r') + detail;
  return false;
}

bool OutcomeSession::begin(qint64 idOrvel) {
  error_.clear();
  if (active_) return fail(QStringLiteral("Operazione già in corso"), {});
  const QString cannotOpen = QStringLiteral("Impossibile aprire l'esito del documento.");
  if (!transaction_.begin()) return fail(cannotOpen, archiveFailureMessage(transaction_.error()));
  active_ = true;
  checked_ = changedMeanwhile_ = false;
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
  outcome_ = {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
              q.value(3).toString(),   q.value(4).toString(), q.value(5).toString()};
  version_ = versionOf(q);
  return true;
}

QString OutcomeSession::readStatement() const {
  return QStringLiteral(
             "select ID_ORVEL, PROTOCOLLO, ESITOCONTROLLO, TIPOCOERENZA, DA_INVIARE, DATA_INVIO, %1 "
             "from ORVEL where (ID_ORVEL = :id)")
      .arg(rowVersion(db_));
}

bool OutcomeSession::refuse(const QString& text) {
  rollback();
  changedMeanwhile_ = true;
  return fail(text, {});
}

bool OutcomeSession::stillAsRead() {
  if (checked_) return true;
  ArchiveQuery q(db_);
  q.prepare(readStatement() + lockedForWrite(db_));
  q.bindValue(QStringLiteral(":id"), outcome_.idOrvel);
  const QString& protocollo = outcome_.protocollo;
  if (!q.exec()) {
    const QSqlError error = q.lastError();
    if (rowHeldByAnother(error))
      return refuse(
          QStringLiteral("L'esito del documento %1 non può essere modificato ora: un altro utente sta "
                         "lavorando all'esito di questo documento.\rAttendere che l'altro utente abbia "
                         "chiuso l'esito del documento, poi aprire di nuovo l'esito e ripetere le modifiche.")
              .arg(protocollo));
    rollback();
    return fail(QStringLiteral("L'esito non può essere salvato"), archiveFailureMessage(error));
  }
  if (!q.next())
    return refuse(QStringLiteral("L'esito del documento %1 non è stato salvato: nel frattempo un altro "
                                 "utente ha eliminato il documento dall'archivio.\rL'elenco mostra ora i "
                                 "documenti come sono nell'archivio.")
                      .arg(protocollo));
  if (versionOf(q) != version_)
    return refuse(QStringLiteral("L'esito del documento %1 non è stato salvato: nel frattempo un altro "
                                 "utente lo ha modificato.\rL'elenco mostra ora il documento com'è "
                                 "nell'archivio: aprire di nuovo l'esito per ripetere le modifiche.")
                      .arg(protocollo));
  checked_ = true;
  return true;
}

bool OutcomeSession::hold() {
  error_.clear();
  if (!active_) return fail(QStringLiteral("Nessuna operazione in corso"), {});
  return stillAsRead();
}

int OutcomeSession::count(IncoherenceKind kind) const {
  ArchiveQuery q(db_);
  q.prepare(QStringLiteral("select count(*) from %1 where (ID_ORVEL = :id)").arg(incoherenceTable(kind)));
  q.bindValue(QStringLiteral(":id"), outcome_.idOrvel);
  return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

QList<IncoherenceRow> OutcomeSession::rows(IncoherenceKind kind) const {
  QList<IncoherenceRow> list;
  ArchiveQuery q(db_);
  q.prepare(QStringLiteral("select * from %1 where (ID_ORVEL = :id) order by %2")
                .arg(incoherenceTable(kind), incoherenceKey(kind)));
  q.bindValue(QStringLiteral(":id"), outcome_.idOrvel);
  if (q.exec())
    while (q.next()) list.append(fromRecord(kind, q.record()));
  return list;
}

std::optional<IncoherenceRow> OutcomeSession::row(IncoherenceKind kind, qint64 id) const {
  ArchiveQuery q(db_);
  q.prepare(QStringLiteral("select * from %1 where (%2 = :id) and (ID_ORVEL = :orvel)")
                .arg(incoherenceTable(kind), incoherenceKey(kind)));
  q.bindValue(QStringLiteral(":id"), id);
  q.bindValue(QStringLiteral(":orvel"), outcome_.idOrvel);
  if (!q.exec() || !q.next()) return std::nullopt;
  return fromRecord(kind, q.record());
}

bool OutcomeSession::insert(IncoherenceKind kind, IncoherenceRow& row) {
  if (!stillAsRead()) return false;
  const QStringList cols = columns(kind);
  QStringList marks;
  for (qsizetype i = 0; i <= cols.size(); ++i) marks << QStringLiteral("?");
  ArchiveQuery q(db_);
  q.prepareInsert(
      QStringLiteral("insert into %1 (ID_ORVEL, %2) values (%3)")
          .arg(incoherenceTable(kind), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
      incoherenceKey(kind));
  q.addBindValue(outcome_.idOrvel);
  for (const QVariant& v : values(kind, row)) q.addBindValue(v);
  if (!q.exec())
    return fail(QStringLiteral("Errore durante il salvataggio della voce"),
                archiveFailureMessage(q.lastError()));
  row.id = q.insertedKey();
  return true;
}

bool OutcomeSession::update(IncoherenceKind kind, const IncoherenceRow& row) {
  if (!stillAsRead()) return false;
  QStringList sets;
  for (const QString& c : columns(kind)) sets << c + QStringLiteral(" = ?");
  ArchiveQuery q(db_);
  q.prepare(QStringLiteral("update %1 set %2 where (%3 = ?) and (ID_ORVEL = ?)")
                .arg(incoherenceTable(kind), sets.join(QStringLiteral(", ")), incoherenceKey(kind)));
  for (const QVariant& v : values(kind, row)) q.addBindValue(v);
  q.addBindValue(row.id);
  q.addBindValue(outcome_.idOrvel);
  if (!q.exec())
    return fail(QStringLiteral("Errore durante il salvataggio della voce"),
                archiveFailureMessage(q.lastError()));
  return true;
}

bool OutcomeSession::remove(IncoherenceKind kind, qint64 id) {
  if (!stillAsRead()) return false;
  ArchiveQuery q(db_);
  q.prepare(QStringLiteral("delete from %1 where (%2 = :id) and (ID_ORVEL = :orvel)")
                .arg(incoherenceTable(kind), incoherenceKey(kind)));
  q.bindValue(QStringLiteral(":id"), id);
  q.bindValue(QStringLiteral(":orvel"), outcome_.idOrvel);
  if (!q.exec())
    return fail(QStringLiteral("Errore durante l'eliminazione della voce"),
                archiveFailureMessage(q.lastError()));
  return true;
}

bool OutcomeSession::canSave() {
  error_.clear();
  if (!active_) return fail(QStringLiteral("Nessuna operazione in corso"), {});
  if (!stillAsRead()) return false;
  // The row as it stands, written again inside the transaction: commit writes it anyway.
  ArchiveQuery q(db_);
  q.prepare(QStringLiteral("update ORVEL set DA_INVIARE = DA_INVIARE where (ID_ORVEL = :id)"));
  q.bindValue(QStringLiteral(":id"), outcome_.idOrvel);
  if (!q.exec())
    return fail(QStringLiteral("L'esito non può essere salvato"), archiveFailureMessage(q.lastError()));
  return true;
}

ArchiveWrite OutcomeSession::commit() {
  error_.clear();
  if (!active_) {
    fail(QStringLiteral("Nessuna operazione in corso"), {});
    return ArchiveWrite::NotDone;
  }
  if (!stillAsRead()) return ArchiveWrite::NotDone;
  const QString notSaved = QStringLiteral("Errore durante il salvataggio dell'esito");
  ArchiveQuery q(db_);
  q.prepare(
      QStringLiteral("update ORVEL set ESITOCONTROLLO = :esito, TIPOCOERENZA = :tipo, "
                     "DA_INVIARE = :inviare where (ID_ORVEL = :id)"));
  q.bindValue(QStringLiteral(":esito"), textOrNull(outcome_.esito));
  q.bindValue(QStringLiteral(":tipo"), textOrNull(outcome_.tipoCoerenza));
  q.bindValue(QStringLiteral(":inviare"), textOrNull(outcome_.daInviare));
  q.bindValue(QStringLiteral(":id"), outcome_.idOrvel);
  if (!q.exec()) {
    const QString detail = archiveFailureMessage(q.lastError());
    rollback();
    fail(notSaved, detail);
    return ArchiveWrite::NotDone;
  }
  active_ = false;
  const ArchiveWrite written = transaction_.commit();
  if (written == ArchiveWrite::NotDone) fail(notSaved, archiveFailureMessage(transaction_.error()));
  if (written == ArchiveWrite::Unconfirmed)
    error_ = unconfirmedWriteText(
        db_,
        {QStringLiteral("L'esito del documento %1 è stato salvato nell'archivio").arg(outcome_.protocollo),
         QStringLiteral("Se dopo un'interruzione di corrente l'esito del documento %1 non fosse quello "
                        "salvato, inserirlo di nuovo")
             .arg(outcome_.protocollo),
         QStringLiteral("l'esito salvato del documento %1").arg(outcome_.protocollo),
         QStringLiteral("Quando il collegamento sarà ripreso, aprire di nuovo l'esito del documento %1 "
                        "e, se non fosse quello salvato, inserirlo di nuovo")
             .arg(outcome_.protocollo)});
  return written;
}

void OutcomeSession::rollback() {
  if (!active_) return;
  transaction_.rollback();
  active_ = false;
}

}  // namespace pelorin
