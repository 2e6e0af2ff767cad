#include "desk/core/archive/ArchiveLocks.h"

#include <libpq-fe.h>

#include <QSqlError>
#include <QVariantList>

#include <algorithm>

#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveHandles.h"
#include "desk/core/archive/ArchiveQuery.h"

namespace pelorin {

namespace {

// The first number of every key: the program's own ("PEL"), one per kind of lock.
constexpr int kProgram = 0x50454C00;
constexpr int kArchive = kProgram + 1;
constexpr int kTransmissions = kProgram + 2;
constexpr int kSupply = kProgram + 3;

// The server's "lock not had within lock_timeout".
const QString kLockTimeout = QStringLiteral("55P03");

bool run(ArchiveQuery& query, const QString& sql, const QVariantList& values) {
  if (!query.prepare(sql)) return false;
  for (const QVariant& value : values) query.addBindValue(value);
  return query.exec() && query.next();
}

// What a lock waited for came to.
enum class Waited { Had, TimedOut, Failed };

// The server's own wait for a lock (lock_timeout), in milliseconds: 0 would wait without end.
qint64 serverWait(std::chrono::milliseconds wait) { return std::max<qint64>(1, wait.count()); }

// `lock`, a statement that waits for the lock `kind`, run with the server's wait set to
// `wait` for it alone, then set back: the desks that wait are served in turn, and none
// waits without end. Inside a transaction (`inTransaction`) the setting is the
// transaction's, and a lock not had spoils it: nothing runs after the refusal then, which
// the query's error holds. Failed: the query's error says why.
Waited waitFor(ArchiveQuery& query, const QString& lock, int kind, qint64 wait, bool inTransaction) {
  if (!run(query, QStringLiteral("SELECT current_setting('lock_timeout')"), {})) return Waited::Failed;
  const QString before = query.value(0).toString();
  const QString setWait = inTransaction ? QStringLiteral("SELECT set_config('lock_timeout', ?, true)")
                                        : QStringLiteral("SELECT set_config('lock_timeout', ?, false)");
  if (!run(query, setWait, {QStringLiteral("%1ms").arg(wait)})) return Waited::Failed;
  if (!run(query, lock, {kind})) {
    if (query.lastError().nativeErrorCode() != kLockTimeout) return Waited::Failed;
    if (inTransaction) return Waited::TimedOut;
    return run(query, setWait, {before}) ? Waited::TimedOut : Waited::Failed;
  }
  // The rest of the session, or of the transaction, waits for its locks as before.
  return run(query, setWait, {before}) ? Waited::Had : Waited::Failed;
}

ArchiveLocks::Answer held(const QString& cause, const QString& message) {
  return {ArchiveLocks::Answer::Result::Held, cause, message, QSqlError()};
}

QString lockName(int kind, const QString& stun) {
  switch (kind) {
    case kArchive: return QStringLiteral("blocco dell'archivio");
    case kTransmissions: return QStringLiteral("turno delle trasmissioni");
    default: return QStringLiteral("blocco della fornitura %1").arg(stun);
  }
}

}  // namespace

ArchiveLocks::ArchiveLocks(QSqlDatabase db) : db_(std::move(db)), server_(isServer(db_)) {}

// Another desk's start or transmission has the archive alone for a moment to clear what
// killed work left: a desk starting then waits for it, up to holdWait() (the server's own
// wait, lock_timeout, for this statement alone); a longer hold, a restore's, is told.
ArchiveLocks::Answer ArchiveLocks::holdArchive() {
  if (!server_) return {};
  ArchiveQuery query(db_);
  // Taken again by a session that holds it, the server counts it twice: harmless, as
  // a share is only ever given back by the session's end.
  switch (waitFor(query, QStringLiteral("SELECT pg_advisory_lock_shared(?, 0)"), kArchive,
                  serverWait(holdWait_), false)) {
    case Waited::Had: return {};
    case Waited::Failed: return failed(query);
    case Waited::TimedOut: break;
  }
  return held(holders(kArchive, {}),
              QStringLiteral("Un altro utente sta usando l'archivio in modo esclusivo (per esempio per un "
                             "ripristino dei dati).\rAttendere che abbia terminato, poi avviare di nuovo il "
                             "programma."));
}

ArchiveLocks::Alone::Alone(ArchiveLocks& locks, const QString& job) : locks_(locks) {
  answer_ = locks_.takeAlone(job);
}

ArchiveLocks::Alone::~Alone() {
  if (answer_) locks_.giveBackAlone();
}

ArchiveLocks::Answer ArchiveLocks::takeAlone(const QString& job) {
  if (!server_) return {};
  ArchiveQuery query(db_);
  if (!run(query, QStringLiteral("SELECT pg_try_advisory_lock(?, 0)"), {kArchive})) return failed(query);
  if (query.value(0).toBool()) return {};
  return held(
      holders(kArchive, {}),
      QStringLiteral("%1 richiede che nessun altro usi l'archivio, ma l'archivio è in uso da un altro "
                     "utente.\rChiedere agli altri utenti di chiudere il programma sui loro computer (i nomi "
                     "dei computer sono nel file pelorin.log della cartella del programma), poi ripetere "
                     "l'operazione.")
          .arg(job));
}

// A connection lost meanwhile took the lock with it: nothing to give back then.
void ArchiveLocks::giveBackAlone() {
  ArchiveQuery query(db_);
  run(query, QStringLiteral("SELECT pg_advisory_unlock(?, 0)"), {kArchive});
}

ArchiveLocks::Answer ArchiveLocks::claimSupply(const QString& stun) {
  if (!server_) return {};
  if (!inTransaction()) return outsideTransaction(lockName(kSupply, stun));
  ArchiveQuery query(db_);
  if (!run(query, QStringLiteral("SELECT pg_try_advisory_xact_lock(?, hashtext(?))"), {kSupply, stun}))
    return failed(query);
  if (query.value(0).toBool()) return {};
  return held(holders(kSupply, stun),
              QStringLiteral("La fornitura %1 è in uso da un altro utente, che la sta leggendo in questo "
                             "momento.\rAttendere che la lettura sull'altro computer sia terminata: la "
                             "fornitura comparirà allora nell'elenco delle forniture; se non vi comparisse, "
                             "leggerla di nuovo.")
                  .arg(stun));
}

ArchiveLocks::Answer ArchiveLocks::supplyFree(const QString& stun) {
  if (!server_) return {};
  ArchiveQuery query(db_);
  if (!run(query,
           QStringLiteral("SELECT CASE WHEN pg_try_advisory_lock(x.k, x.h) THEN pg_advisory_unlock(x.k, x.h) "
                          "ELSE false END FROM (SELECT CAST(? AS integer) AS k, hashtext(?) AS h) AS x"),
           {kSupply, stun}))
    return failed(query);
  if (query.value(0).toBool()) return {};
  return held(holders(kSupply, stun),
              QStringLiteral("La fornitura %1 è in uso da un altro utente, che la sta leggendo in questo "
                             "momento.\rAttendere che la lettura sull'altro computer sia terminata.")
                  .arg(stun));
}

ArchiveLocks::Answer ArchiveLocks::takeTransmissionsTurn() {
  if (!server_) return {};
  if (!inTransaction()) return outsideTransaction(lockName(kTransmissions, {}));
  ArchiveQuery query(db_);
  const qint64 wait = serverWait(turnWait_);
  switch (waitFor(query, QStringLiteral("SELECT pg_advisory_xact_lock(?, 0)"), kTransmissions, wait, true)) {
    case Waited::Had: return {};
    case Waited::Failed: return failed(query);
    case Waited::TimedOut: break;
  }
  return held(
      QStringLiteral("%1 non ottenuto entro %2 ms: %3")
          .arg(lockName(kTransmissions, {}))
          .arg(wait)
          .arg(query.lastError().databaseText()),
      QStringLiteral("Le trasmissioni sono in uso da un altro utente, che sta creando una "
                     "trasmissione.\rAttendere qualche istante, poi creare di nuovo la trasmissione."));
}

bool ArchiveLocks::inTransaction() const {
  PGconn* conn = serverHandle(db_);
  if (!conn) return false;
  const PGTransactionStatusType status = PQtransactionStatus(conn);
  // A spoilt transaction is still one: the server's refusal of the lock tells why.
  return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

ArchiveLocks::Answer ArchiveLocks::outsideTransaction(const QString& what) const {
  return {
      Answer::Result::Failed,
      QStringLiteral("%1 chiesto fuori da una transazione: finirebbe con la sua stessa istruzione").arg(what),
      QStringLiteral("L'operazione non può essere eseguita per un errore interno del programma.\r"
                     "Ripetere l'operazione; se il problema si ripete, chiamare l'assistenza."),
      QSqlError()};
}

ArchiveLocks::Answer ArchiveLocks::failed(const ArchiveQuery& query) const {
  const QSqlError error = query.lastError();
  return {Answer::Result::Failed, error.text(), archiveFailureMessage(error), error};
}

// The sessions that hold the lock, for the log: an administrator can tell the desk by its
// address. Empty when they cannot be read.
QString ArchiveLocks::holders(int kind, const QString& stun) const {
  ArchiveQuery query(db_);
  const QString second = kind == kSupply ? QStringLiteral("hashtext(?)::bigint & 4294967295")
                                         : QStringLiteral("CAST(? AS bigint)");
  const bool read = run(
      query,
      QStringLiteral(
          "SELECT string_agg(l.pid || ' (' || coalesce(nullif(a.application_name, '') || ', ', '') || "
          "coalesce(host(a.client_addr), 'local') || ', ' || l.mode || ')', ', ' ORDER BY l.pid) "
          "FROM pg_locks l LEFT JOIN pg_stat_activity a "
          "ON a.pid = l.pid WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 2 AND l.database = "
          "(SELECT oid FROM pg_database WHERE datname = current_database()) "
          "AND l.pid <> pg_backend_pid() AND l.classid::bigint = ? AND l.objid::bigint = %1")
          .arg(second),
      {kind, kind == kSupply ? QVariant(stun) : QVariant(0)});
  const QString sessions = read ? query.value(0).toString() : QString();
  return QStringLiteral("%1 tenuto da un altro utente%2")
      .arg(lockName(kind, stun), sessions.isEmpty() ? QString() : QStringLiteral(": sessioni ") + sessions);
}

}  // namespace pelorin
