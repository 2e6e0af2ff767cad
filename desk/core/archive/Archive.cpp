#include "desk/core/archive/Archive.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include "desk/core/archive/ArchiveDamageWatch.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveStranded.h"
#include "desk/core/context/DiskSync.h"

namespace pelorin {

namespace {
QAtomicInt connectionSerial;
}

Archive::Archive(const QString& file)
    : file_(file),
      connection_(QStringLiteral("pelorin-archive-%1").arg(connectionSerial.fetchAndAddRelaxed(1))) {
  db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
  db_.setDatabaseName(file_);
  // Another copy of the program may be writing: wait for it rather than fail at once.
  setBusyTimeout(5000);
}

void Archive::setBusyTimeout(int milliseconds) {
  db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(milliseconds));
}

Archive::~Archive() {
  close();
  db_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(connection_);
}

Outcome Archive::open() {
  // Left without its side files by a replace that failed, it is not whole: never opened
  // again in this run.
  if (archiveStranded(file_)) return Outcome::failure(strandedText(file_));
  if (db_.isOpen()) return Outcome::success();
  const QFileInfo info(file_);
  if (!info.exists()) {
    return Outcome::failure(
        QStringLiteral("Archivio dei dati non trovato:\r%1\rReinstallare il programma o ripristinare "
                       "un salvataggio dei dati.")
            .arg(QDir::toNativeSeparators(file_)));
  }
  if (!info.isFile()) {
    return Outcome::failure(QStringLiteral("Il percorso dell'archivio dei dati non è un file:\r%1")
                                .arg(QDir::toNativeSeparators(file_)));
  }
  if (!db_.open()) {
    return Outcome::failure(QStringLiteral("Impossibile aprire l'archivio dei dati %1:\r%2")
                                .arg(QDir::toNativeSeparators(file_), archiveFailureCause(db_.lastError())));
  }
  // A damaged file refuses the level too, and is opened all the same: nothing can be
  // written through a schema that cannot be read, and the checks that follow tell the
  // clerk what to do. Anything else, a lock held past the wait above all, refuses the
  // open: the connection never writes below the level.
  if (const QSqlError error = makeCommitsDurable(db_);
      error.isValid() && !isArchiveDamage(archiveErrorCode(error))) {
    db_.close();
    return Outcome::failure(QStringLiteral("Impossibile aprire l'archivio dei dati %1:\r%2")
                                .arg(QDir::toNativeSeparators(file_), archiveFailureCause(error)));
  }
  ArchiveDamageWatch::watch(file_);
  return Outcome::success();
}

QSqlError makeCommitsDurable(const QSqlDatabase& db) {
  const bool syncsFolders = disk::syncsFolders(QFileInfo(db.databaseName()).absolutePath());
  QSqlQuery q(db);
  if (q.exec(syncsFolders ? QStringLiteral("PRAGMA synchronous=EXTRA")
                          : QStringLiteral("PRAGMA synchronous=FULL")))
    return QSqlError();
  return q.lastError();
}

void Archive::close() {
  if (!db_.isOpen()) return;
  db_.close();
  ArchiveDamageWatch::unwatch(file_);
}

bool Archive::isOpen() const { return db_.isOpen(); }

const QStringList& Archive::tableNames() {
  static const QStringList names{
      QStringLiteral("COMUNI"),       QStringLiteral("PACCHETTI"), QStringLiteral("ORVEL"),
      QStringLiteral("UIU"),          QStringLiteral("DM"),        QStringLiteral("SC"),
      QStringLiteral("ESITOFAB"),     QStringLiteral("ESITOUIU"),  QStringLiteral("TRASM"),
      QStringLiteral("TRASM_DETAIL"), QStringLiteral("TER"),       QStringLiteral("TIT"),
      QStringLiteral("SOG")};
  return names;
}

}  // namespace pelorin
