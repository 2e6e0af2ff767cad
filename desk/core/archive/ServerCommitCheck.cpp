#include "desk/core/archive/ServerCommitCheck.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>

#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveHandles.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ArchiveWaits.h"
#include "desk/core/archive/ConnectionState.h"
#include "desk/core/archive/ServerSettings.h"

namespace pelorin {

namespace {

enum class Status { Committed, Aborted, InProgress, Unknown };

// The server's run: when its postmaster started, and when its statistics were last reset,
// which every recovery after a crash does (a process of it killed included, where the
// postmaster stays and its start time with it). Readable by any role, as numbers.
const QString kServerRun = QStringLiteral(
    "concat(extract(epoch FROM pg_postmaster_start_time()), '/', "
    "extract(epoch FROM (SELECT stats_reset FROM pg_stat_bgwriter)))");

// What marks an error Unknown for a restart (unprovenAfterRestart): the layer's own words,
// which the texts never show (the loss's code names the cause).
const QString kUnprovenAfterRestart =
    QStringLiteral("il server si è riavviato dopo il COMMIT e nulla prova che l'abbia registrato");

Status statusOf(const QSqlDatabase& asking, const QString& xact, QString* run, QSqlError* error) {
  *error = QSqlError();
  QSqlQuery q(asking);
  q.prepare(QStringLiteral("SELECT pg_xact_status(CAST(? AS xid8)), %1").arg(kServerRun));
  q.addBindValue(xact);
  if (!q.exec() || !q.next()) {
    *error = q.lastError().isValid()
                 ? q.lastError()
                 : QSqlError(QStringLiteral("nessuna risposta"), QString(), QSqlError::ConnectionError);
    return Status::Unknown;
  }
  *run = q.value(1).toString();
  const QString status = q.value(0).toString();
  if (status == QLatin1String("committed")) return Status::Committed;
  if (status == QLatin1String("aborted")) return Status::Aborted;
  if (status == QLatin1String("in progress")) return Status::InProgress;
  return Status::Unknown;  // too old for the server to know: never met a moment after
}

// Connects `asking` (closed) with `options`, tried again while the deadline allows: a
// server restarting, or out of reach for a moment, is back within it. libpq's bound on a
// connection, in whole seconds (at least 2), stays within what is left of the finding out.
bool connectWithin(QSqlDatabase& asking, const QString& options, const QDeadlineTimer& deadline,
                   QSqlError* error) {
  for (;;) {
    const qint64 seconds =
        qBound<qint64>(2, (deadline.remainingTime() + 999) / 1000, qint64(kCommitCheckConnectWait.count()));
    asking.setConnectOptions(options + QStringLiteral(";connect_timeout=%1").arg(seconds));
    if (*error = openServerConnection(asking); !error->isValid()) return true;
    if (deadline.remainingTime() <= kCommitCheckConnectPause.count()) return false;
    QThread::msleep(kCommitCheckConnectPause.count());
  }
}

// Asked until the server knows, on a connection made again whenever the one asking is
// lost (the server restarting meanwhile). `restarted` whether the server answering is of
// another run than the transaction's: a transaction of its open then is another session's,
// the number given again, and no waiting tells more.
Status askUntilKnown(QSqlDatabase& asking, const QString& options, const ServerTransactionId& id,
                     bool* restarted, QSqlError* error) {
  const QDeadlineTimer deadline(kCommitCheckWait);
  const QDeadlineTimer lingering(kLingeringSessionWait);
  bool ended = false;
  for (;;) {
    if (!asking.isOpen() && !connectWithin(asking, options, deadline, error)) return Status::Unknown;
    QString run;
    const Status status = statusOf(asking, id.xact, &run, error);
    *restarted = !run.isEmpty() && run != id.serverRun;
    if (status == Status::Committed || status == Status::Aborted || deadline.hasExpired()) return status;
    if (status == Status::InProgress && *restarted) return status;
    if (status == Status::Unknown) {
      // The server said it does not know: no asking again tells more.
      if (!error->isValid()) return status;
      asking.close();
    } else if (!ended && lingering.hasExpired()) {
      endLingeringSession(asking, id);
      ended = true;
      continue;
    }
    QThread::msleep(kCommitCheckPause.count());
  }
}

// Names go into the statement as they are: only plain ones are taken.
bool plainName(const QString& name) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return plain.match(name).hasMatch();
}

// Whether the row the transaction wrote is there, written by it (its newest version's
// writer, xmin, is the transaction).
bool writtenBy(const QSqlDatabase& asking, const ServerTransactionId& id, const WrittenRow& written,
               QSqlError* error) {
  if (!written.known() || !plainName(written.table) || !plainName(written.keyField)) return false;
  QSqlQuery q(asking);
  q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND xmin = CAST(CAST(? AS xid8) AS xid)")
                .arg(written.table, written.keyField));
  q.addBindValue(written.key);
  q.addBindValue(id.xact);
  if (!q.exec()) {
    *error = q.lastError();
    return false;
  }
  return q.next();
}

}  // namespace

QSqlError askTransactionId(const QSqlDatabase& db, ServerTransactionId* id) {
  ArchiveQuery q(db);
  if (!q.exec(QStringLiteral("SELECT pg_current_xact_id()::text, pg_backend_pid(), %1").arg(kServerRun)) ||
      !q.next())
    return q.lastError().isValid() ? q.lastError()
                                   : QSqlError(QStringLiteral("id della transazione non letto"), QString(),
                                               QSqlError::StatementError);
  id->xact = q.value(0).toString();
  id->pid = q.value(1).toLongLong();
  id->serverRun = q.value(2).toString();
  return {};
}

ServerTransactionId openTransactionId(const QSqlDatabase& db) {
  ServerTransactionId id;
  if (isServer(db) && askTransactionId(db, &id).isValid()) return {};
  return id;
}

// Ended unless its COMMIT is already done, which then stands.
bool endLingeringSession(const QSqlDatabase& db, const ServerTransactionId& id) {
  if (!id.known() || !isServer(db)) return false;
  QSqlQuery q(db);
  q.prepare(QStringLiteral("SELECT pg_terminate_backend(pid, ?) FROM pg_stat_activity "
                           "WHERE pid = ? AND pid <> pg_backend_pid() "
                           "AND backend_xid = CAST(CAST(? AS xid8) AS xid) AND %1 = ?")
                .arg(kServerRun));
  q.addBindValue(qint64(kSessionEndWait.count()));
  q.addBindValue(id.pid);
  q.addBindValue(id.xact);
  q.addBindValue(id.serverRun);
  return q.exec() && q.next() && q.value(0).toBool();
}

bool unprovenAfterRestart(const QSqlError& error) { return error.driverText() == kUnprovenAfterRestart; }

ArchiveWrite commitFoundOut(const QSqlDatabase& db, const ServerTransactionId& id, const WrittenRow& written,
                            QSqlError* lost) {
  const QString where = placeOf(db).text();
  const QString name = db.connectionName() + QStringLiteral("-esito-commit");
  Status status = Status::Unknown;
  bool restarted = false;
  bool proven = false;
  QSqlError error;
  {
    QSqlDatabase asking = QSqlDatabase::cloneDatabase(db, name);
    status = askUntilKnown(asking, asking.connectOptions(), id, &restarted, &error);
    if (status == Status::Committed && restarted) proven = writtenBy(asking, id, written, &error);
    asking.close();
  }
  QSqlDatabase::removeDatabase(name);
  const QString heading =
      QStringLiteral("COMMIT della transazione %1 senza risposta dal server dell'archivio (%2): ")
          .arg(id.xact, where);
  const auto unproven = [&](const QString& why) {
    logArchiveError(error, heading + why);
    *lost = QSqlError(kUnprovenAfterRestart, lost->databaseText(), lost->type(), lost->nativeErrorCode());
    return ArchiveWrite::Unknown;
  };
  switch (status) {
    case Status::Committed:
      if (!restarted) {
        logArchiveError({}, heading + QStringLiteral("il server l'ha registrata"));
        return ArchiveWrite::Done;
      }
      if (proven) {
        logArchiveError({}, heading + QStringLiteral("il server, riavviato, ne ha le righe: registrata"));
        return ArchiveWrite::Done;
      }
      return unproven(QStringLiteral(
          "il server si è riavviato e le righe scritte non risultano sue (il numero può essere "
          "stato dato di nuovo): non si sa se l'ha registrata"));
    case Status::Aborted:
      logArchiveError({}, heading + QStringLiteral("il server l'ha annullata"));
      return ArchiveWrite::NotDone;
    case Status::InProgress:
      if (restarted)
        return unproven(QStringLiteral(
            "il server si è riavviato e il numero è di un'altra transazione aperta: non si sa se l'ha "
            "registrata"));
      logArchiveError({}, heading + QStringLiteral("il server la tiene ancora aperta"));
      return ArchiveWrite::Unknown;
    case Status::Unknown: break;
  }
  logArchiveError(error, heading + QStringLiteral("impossibile sapere dal server se l'ha registrata"));
  return ArchiveWrite::Unknown;
}

}  // namespace pelorin
