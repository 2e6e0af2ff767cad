#include "desk/core/archive/ArchiveTransaction.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include <sqlite3.h>

#include "desk/core/archive/ArchiveFolderSync.h"
#include "desk/core/context/SystemErrorText.h"

namespace pelorin {

namespace {

QSqlError run(const QSqlDatabase& db, const QString& sql) {
  QSqlQuery q(db);
  return q.exec(sql) ? QSqlError() : q.lastError();
}

}  // namespace

// Qt's SQLite driver opens its connections with SQLite's extended codes: the error of a
// statement carries SQLITE_IOERR_DIR_FSYNC, not just SQLITE_IOERR.
ArchiveWrite archiveWriteOf(const QSqlError& error) {
  if (!error.isValid()) return ArchiveWrite::Done;
  bool ok = false;
  const int extended = error.nativeErrorCode().toInt(&ok);
  return ok && extended == SQLITE_IOERR_DIR_FSYNC ? ArchiveWrite::Unconfirmed : ArchiveWrite::NotDone;
}

QString unconfirmedWriteText(const QSqlDatabase& db, const QString& recorded, const QString& ifLost) {
  return QStringLiteral(
             "%1, ma il disco non ha confermato la registrazione (%2).\r%3; se questo messaggio si ripete, "
             "far controllare il disco della cartella dei dati %4.")
      .arg(recorded, systemErrorText(lastArchiveFolderSyncError()), ifLost,
           QDir::toNativeSeparators(QFileInfo(db.databaseName()).absolutePath()));
}

ArchiveTransaction::~ArchiveTransaction() { rollback(); }

bool ArchiveTransaction::begin(Lock lock) {
  error_ = run(db_, lock == Lock::Exclusive   ? QStringLiteral("BEGIN EXCLUSIVE")
                    : lock == Lock::Immediate ? QStringLiteral("BEGIN IMMEDIATE")
                                              : QStringLiteral("BEGIN"));
  active_ = !error_.isValid();
  return active_;
}

ArchiveWrite ArchiveTransaction::commit() {
  if (!active_) return ArchiveWrite::NotDone;
  error_ = run(db_, QStringLiteral("COMMIT"));
  const ArchiveWrite result = archiveWriteOf(error_);
  // A commit refused (a lock held past the wait) leaves the transaction open.
  if (result == ArchiveWrite::NotDone) run(db_, QStringLiteral("ROLLBACK"));
  active_ = false;
  return result;
}

void ArchiveTransaction::rollback() {
  if (!active_) return;
  run(db_, QStringLiteral("ROLLBACK"));
  active_ = false;
}

}  // namespace pelorin
