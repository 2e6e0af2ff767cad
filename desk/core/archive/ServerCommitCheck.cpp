#include "desk/core/archive/ServerCommitCheck.h"

#include <QDeadlineTimer>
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

Status statusOf(const QSqlDatabase& asking, const QString& xact, QSqlError* error) {
  *error = QSqlError();
  QSqlQuery q(asking);
  q.prepare(QStringLiteral("SELECT pg_xact_status(CAST(? AS xid8))"));
  q.addBindValue(xact);
  if (!q.exec() || !q.next()) {
    *error = q.lastError().isValid()
                 ? q.lastError()
                 : QSqlError(QStringLiteral("nessuna risposta"), QString(), QSqlError::ConnectionError);
    return Status::Unknown;
  }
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
// lost (the server restarting meanwhile).
Status askUntilKnown(QSqlDatabase& asking, const QString& options, const ServerTransactionId& id,
                     QSqlError* error) {
  const QDeadlineTimer deadline(kCommitCheckWait);
  const QDeadlineTimer lingering(kLingeringSessionWait);
  bool ended = false;
  for (;;) {
    if (!asking.isOpen() && !connectWithin(asking, options, deadline, error)) return Status::Unknown;
    const Status status = statusOf(asking, id.xact, error);
    if (status == Status::Committed || status == Status::Aborted || deadline.hasExpired()) return status;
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

}  // namespace

QSqlError askTransactionId(const QSqlDatabase& db, ServerTransactionId* id) {
  ArchiveQuery q(db);
  if (!q.exec(QStringLiteral("SELECT pg_current_xact_id()::text, pg_backend_pid()")) || !q.next())
    return q.lastError().isValid() ? q.lastError()
                                   : QSqlError(QStringLiteral("id della transazione non letto"), QString(),
                                               QSqlError::StatementError);
  id->xact = q.value(0).toString();
  id->pid = q.value(1).toLongLong();
  return {};
}

ServerTransactionId heldTransaction(const QSqlDatabase& db) {
  ServerTransactionId id;
  if (isServer(db) && askTransactionId(db, &id).isValid()) return {};
  return id;
}

// Ended unless its COMMIT is already done, which then stands.
bool endLingeringSession(const QSqlDatabase& db, const ServerTransactionId& id) {
  if (!id.known() || !isServer(db)) return false;
  QSqlQuery q(db);
  q.prepare(
      QStringLiteral("SELECT pg_terminate_backend(pid, ?) FROM pg_stat_activity "
                     "WHERE pid = ? AND pid <> pg_backend_pid() "
                     "AND backend_xid = CAST(CAST(? AS xid8) AS xid)"));
  q.addBindValue(qint64(kSessionEndWait.count()));
  q.addBindValue(id.pid);
  q.addBindValue(id.xact);
  return q.exec() && q.next() && q.value(0).toBool();
}

ArchiveWrite commitFoundOut(const QSqlDatabase& db, const ServerTransactionId& id) {
  const QString where = placeOf(db).text();
  const QString name = db.connectionName() + QStringLiteral("-esito-commit");
  Status status = Status::Unknown;
  QSqlError error;
  {
    QSqlDatabase asking = QSqlDatabase::cloneDatabase(db, name);
    status = askUntilKnown(asking, asking.connectOptions(), id, &error);
    asking.close();
  }
  QSqlDatabase::removeDatabase(name);
  const QString heading =
      QStringLiteral("COMMIT della transazione %1 senza risposta dal server dell'archivio (%2): ")
          .arg(id.xact, where);
  switch (status) {
    case Status::Committed:
      logArchiveError({}, heading + QStringLiteral("il server l'ha registrata"));
      return ArchiveWrite::Done;
    case Status::Aborted:
      logArchiveError({}, heading + QStringLiteral("il server l'ha annullata"));
      return ArchiveWrite::NotDone;
    case Status::InProgress:
      logArchiveError({}, heading + QStringLiteral("il server la tiene ancora aperta"));
      return ArchiveWrite::Unknown;
    case Status::Unknown: break;
  }
  logArchiveError(error, heading + QStringLiteral("impossibile sapere dal server se l'ha registrata"));
  return ArchiveWrite::Unknown;
}

}  // namespace pelorin
