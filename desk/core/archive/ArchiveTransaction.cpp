#include "desk/core/archive/ArchiveTransaction.h"

#include <libpq-fe.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include "desk/core/archive/ArchiveConnection.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveFolderSync.h"
#include "desk/core/archive/ArchiveHandles.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/ArchiveWaits.h"
#include "desk/core/archive/ServerCauses.h"
#include "desk/core/archive/ServerCommitCheck.h"
#include "desk/core/context/SystemErrorText.h"

namespace pelorin {

namespace {

QSqlError run(const QSqlDatabase& db, const QString& sql) {
  ArchiveQuery q(db);
  return q.exec(sql) ? QSqlError() : q.lastError();
}

// A statement failed inside the transaction: the server refuses the rest of it, and
// would take its COMMIT for a ROLLBACK.
bool spoiltOnServer(const QSqlDatabase& db) {
  const PGconn* conn = serverHandle(db);
  return conn && PQtransactionStatus(conn) == PQTRANS_INERROR;
}

// What became of a COMMIT that failed: on the server, one whose connection went before
// the answer is asked of the server. The server's last words (its emergency stop on a full
// disk) keep their code, the cause told should nobody know; libpq's own failure carries
// none, and takes the code its text holds, else a lost connection's, its words kept for
// the log. `written` proves it should the server have restarted meanwhile.
ArchiveWrite commitOf(const QSqlDatabase& db, QSqlError& error, const ServerTransactionId& id,
                      const WrittenRow& written) {
  if (!isServer(db) || !error.isValid() || !connectionLost(db, error)) return archiveWriteOf(error);
  error = withLostConnectionCode(db, error);
  return commitFoundOut(db, id, written, &error);
}

// The session's lock_timeout as SHOW gives it ("0", "50ms", "5s", "10min", "1h", "1d"), in
// milliseconds; -1 when not so written.
qint64 shownMilliseconds(const QString& shown) {
  static const QRegularExpression form(QStringLiteral("^([0-9]+)(ms|s|min|h|d)?$"));
  const QRegularExpressionMatch m = form.match(shown.trimmed());
  if (!m.hasMatch()) return -1;
  const QString unit = m.captured(2);
  const qint64 factor = unit == QLatin1String("s")     ? 1000
                        : unit == QLatin1String("min") ? 60000
                        : unit == QLatin1String("h")   ? 3600000
                        : unit == QLatin1String("d")   ? 86400000
                                                       : 1;
  return m.captured(1).toLongLong() * factor;
}

// Whether the program's bound on its own waits for a row another desk holds (kRowLockWait)
// is to be set over the session's lock_timeout, read into `shown`: where that is none (0) or
// longer; the office's shorter wait stays. SHOW takes no snapshot: a transaction may still
// choose its isolation after it.
bool rowWaitToBound(const QSqlDatabase& db, QString* shown, QSqlError* error) {
  ArchiveQuery q(db);
  if (!q.exec(QStringLiteral("SHOW lock_timeout")) || !q.next()) {
    *error = q.lastError();
    return false;
  }
  *shown = q.value(0).toString();
  const qint64 wait = shownMilliseconds(*shown);
  return wait <= 0 || wait > kRowLockWait.count();
}

// The bound, for the transaction (`local`) or the session: a statement of its own.
QSqlError boundRowWaits(const QSqlDatabase& db, bool local) {
  return run(db, QStringLiteral("SET %1 lock_timeout = '%2ms'")
                     .arg(local ? QStringLiteral("LOCAL") : QString())
                     .arg(kRowLockWait.count()));
}

// The server takes a BEGIN inside an open transaction with a mere warning, and the
// inner one's end would end the outer's work with it: refused, as the file refuses it.
bool alreadyInTransaction(const QSqlDatabase& db) {
  const PGconn* conn = serverHandle(db);
  return conn && PQtransactionStatus(conn) != PQTRANS_IDLE && PQtransactionStatus(conn) != PQTRANS_UNKNOWN;
}

}  // namespace

// Qt's SQLite driver opens its connections with SQLite's extended codes: the error of a
// statement carries SQLITE_IOERR_DIR_FSYNC, not just SQLITE_IOERR.
ArchiveWrite archiveWriteOf(const QSqlError& error) {
  if (!error.isValid()) return ArchiveWrite::Done;
  if (isServerError(error)) return ArchiveWrite::NotDone;
  bool ok = false;
  const int extended = error.nativeErrorCode().toInt(&ok);
  return ok && extended == SQLITE_IOERR_DIR_FSYNC ? ArchiveWrite::DiskUnconfirmed : ArchiveWrite::NotDone;
}

QString diskUnconfirmedText(const QSqlDatabase& db, const QString& recorded, const QString& ifLost) {
  return QStringLiteral(
             "%1, ma il disco non ha confermato la registrazione (%2).\r%3; se il problema si ripete, "
             "far controllare il disco della cartella dei dati %4.")
      .arg(recorded, systemErrorText(lastArchiveFolderSyncError()), ifLost,
           QDir::toNativeSeparators(QFileInfo(db.databaseName()).absolutePath()));
}

// The server's last words before the answer was lost name the cause, where they carry one,
// and its step comes before the caller's check; else the connection dropped. What to do
// should it happen again is a sentence of its own: the check may hold clauses of its own.
QString writeUnknownText(const QSqlError& lost, const QString& what, const QString& check) {
  const QString server = QStringLiteral("il server dell'archivio (%1)").arg(placeInTexts().named());
  const QString unknown = QStringLiteral("Non è certo che l'archivio contenga %1: ").arg(what);
  const QString notAsked = QStringLiteral(", e non è stato possibile ricollegarsi per saperlo.\r");
  // Asked, the server restarted meanwhile could no longer tell.
  if (unprovenAfterRestart(lost))
    return unknown + QStringLiteral(
                         "%1 si è riavviato prima di rispondere, e dopo il riavvio non è più possibile "
                         "saperlo.\r%2.\rSe il problema si ripete, rivolgersi a chi gestisce il server.")
                         .arg(server, check);
  if (const ServerStop* stop = serverStop(lost.nativeErrorCode())) {
    QString step = stop->step;
    step[0] = step[0].toUpper();
    return unknown + stop->beforeAnswer.arg(server) + notAsked + step + QStringLiteral(".\r") + check +
           (stop->askIfRepeated
                ? QStringLiteral(".\rSe il problema si ripete, rivolgersi a chi gestisce il server.")
                : QStringLiteral("."));
  }
  return unknown +
         QStringLiteral("il collegamento con %1 si è interrotto prima che il server rispondesse")
             .arg(server) +
         notAsked +
         QStringLiteral(
             "%1.\rSe il problema si ripete, far controllare il collegamento da chi gestisce il server.")
             .arg(check);
}

ArchiveWrite writeOnce(const QSqlDatabase& db, const std::function<QSqlError()>& write, QSqlError* error,
                       const WrittenRow& written) {
  if (transactionOpen(db)) {
    *error = write();
    return error->isValid() ? ArchiveWrite::NotDone : ArchiveWrite::Done;
  }
  ArchiveTransaction transaction(db);
  if (!transaction.begin()) {
    *error = transaction.error();
    return ArchiveWrite::NotDone;
  }
  if (*error = write(); error->isValid()) return ArchiveWrite::NotDone;  // rolled back as it ends
  const ArchiveWrite ended = transaction.commit(written);
  *error = transaction.error();
  return ended;
}

// The session's own setting is read before and set back after: the office's lock_timeout
// governs its other statements. A connection lost meanwhile took the bound with it.
QSqlError writeWithBoundedWait(const QSqlDatabase& db, const std::function<QSqlError()>& write) {
  if (!isServer(db) || transactionOpen(db)) return write();
  QString before;
  QSqlError refused;
  if (!rowWaitToBound(db, &before, &refused)) return refused.isValid() ? refused : write();
  if (refused = boundRowWaits(db, false); refused.isValid()) return refused;
  const QSqlError error = write();
  ArchiveQuery back(db);
  back.prepare(QStringLiteral("SELECT set_config('lock_timeout', ?, false)"));
  back.addBindValue(before);
  back.exec();
  return error;
}

ArchiveTransaction::~ArchiveTransaction() { rollback(); }

// The server's rows are locked row by row as they are written: one BEGIN serves.
bool ArchiveTransaction::begin(Lock lock) {
  if (alreadyInTransaction(db_)) {
    error_ = QSqlError(QStringLiteral("transazione già in corso"), QString(), QSqlError::TransactionError,
                       QStringLiteral("25001"));
    active_ = false;
    return false;
  }
  error_ = run(db_, isServer(db_)             ? QStringLiteral("BEGIN")
                    : lock == Lock::Exclusive ? QStringLiteral("BEGIN EXCLUSIVE")
                    : lock == Lock::Immediate ? QStringLiteral("BEGIN IMMEDIATE")
                                              : QStringLiteral("BEGIN"));
  active_ = !error_.isValid();
  if (!active_) return false;
  markTransaction(db_, true);
  if (!isServer(db_)) return true;
  QString shown;
  QSqlError refused;
  if (rowWaitToBound(db_, &shown, &refused)) refused = boundRowWaits(db_, true);
  if (!refused.isValid()) return true;
  rollback();
  error_ = refused;
  return false;
}

ArchiveWrite ArchiveTransaction::commit(const WrittenRow& written) {
  if (!active_) return ArchiveWrite::NotDone;
  // Ended before the COMMIT was sent (the driver closed it, or the server's last words
  // wait unread): the server rolled the work back. Sent, the COMMIT would meet that end
  // as its answer and could not tell it from a commit cut short.
  if (QString state; serverEndedSession(db_, &state)) {
    db_.close();
    error_ = connectionClosedError(state);
    end();
    return ArchiveWrite::NotDone;
  }
  if (spoiltOnServer(db_)) {
    error_ = QSqlError(QStringLiteral("transazione annullata"), QString(), QSqlError::TransactionError,
                       QStringLiteral("25P02"));
    rollback();
    return ArchiveWrite::NotDone;
  }
  // Asked before the COMMIT: once its answer is lost, the session that could tell is gone.
  ServerTransactionId id;
  if (isServer(db_)) {
    if (const QSqlError asked = askTransactionId(db_, &id); asked.isValid()) {
      rollback();
      error_ = asked;
      return ArchiveWrite::NotDone;
    }
  }
  error_ = run(db_, QStringLiteral("COMMIT"));
  const ArchiveWrite result = commitOf(db_, error_, id, written);
  if (result == ArchiveWrite::Done) error_ = QSqlError();
  // A commit refused (a lock held past the wait) leaves the transaction open.
  if (result == ArchiveWrite::NotDone) run(db_, QStringLiteral("ROLLBACK"));
  end();
  return result;
}

void ArchiveTransaction::rollback() {
  if (!active_) return;
  run(db_, QStringLiteral("ROLLBACK"));
  end();
}

void ArchiveTransaction::end() {
  active_ = false;
  markTransaction(db_, false);
}

}  // namespace pelorin
