/*
 * Guards the program folder with a `QLockFile` taken without waiting. When another holder has it,
 * the lock's recorded host tells whether it is open on this computer or another, and the message
 * says so. `unwritablePlace` checks write permission on the folder and the files the program
 * writes. `lockProgramFolder` refuses only a held lock; an unwritable place is warned about and
 * the run continues.
 */
#include "desk/core/ProgramFolderLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <unistd.h>

#include "desk/core/Messages.h"

namespace pelorin {

namespace {

// Asks the system whether this user may write the path; any nonzero result counts as not writable.
bool writable(const QString& path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; }

}  // namespace

ProgramFolderLock::ProgramFolderLock(const QString& programFolder) {
  // Empty when the folder does not exist; the cleaned path is used then.
  const QString canonical = QFileInfo(programFolder).canonicalFilePath();
  folder_ = canonical.isEmpty() ? QDir::cleanPath(programFolder) : canonical;
  lock_ = std::make_unique<QLockFile>(QDir(folder_).filePath(lockFileName()));
  // Never judged stale by its age: only a process known to have ended gives it up.
  lock_->setStaleLockTime(0);
}

ProgramFolderLock::~ProgramFolderLock() = default;

ProgramFolderLock::Result ProgramFolderLock::take(QString& message) {
  message.clear();
  // A zero timeout: tries once and never waits for the holder.
  if (lock_->tryLock(0)) return Result::Taken;
  // Any error other than a held lock, such as a file that cannot be created, counts as not
  // writable.
  if (lock_->error() != QLockFile::LockFailedError) return Result::NotWritable;
  qint64 pid = 0;
  QString host, program;
  lock_->getLockInfo(&pid, &host, &program);
  const QString where = QDir::toNativeSeparators(folder_);
  // A lock with no recorded host is treated as one held on this computer.
  if (host.isEmpty() || host == QSysInfo::machineHostName()) {
    message = QStringLiteral(
                  "Il programma è già aperto sulla cartella %1 su questo computer.\r"
                  "Usare il programma già aperto, oppure chiuderlo e avviarlo di nuovo.")
                  .arg(where);
  } else {
    message = QStringLiteral(
                  "Il programma è già aperto sulla cartella %1 dal computer %2.\r"
                  "Chiudere il programma su quel computer e avviarlo di nuovo. Se quel computer "
                  "è spento o si è bloccato, eliminare il file %3 e avviarlo di nuovo.")
                  .arg(where, host, QDir::toNativeSeparators(QDir(folder_).filePath(lockFileName())));
  }
  return Result::HeldElsewhere;
}

QString ProgramFolderLock::unwritablePlace() const {
  const QDir dir(folder_);
  // The folder itself is checked first; the listed entries only when they already exist.
  if (!writable(folder_)) return folder_;
  // Those the program writes, where they are already there.
  for (const char* name : {"dati", "dati/archivio.db", "FORNITURE", "Salvataggi", "PELORIN.INI"}) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    if (QFileInfo::exists(path) && !writable(path)) return path;
  }
  return {};
}

bool lockProgramFolder(ProgramFolderLock& lock, Messages& messages) {
  QString refused;
  const ProgramFolderLock::Result taken = lock.take(refused);
  if (taken == ProgramFolderLock::Result::HeldElsewhere) {
    messages.error(refused);
    return false;
  }
  QString place = lock.unwritablePlace();
  // All places writable, yet the lock file could not be made: the folder is named.
  if (place.isEmpty() && taken == ProgramFolderLock::Result::NotWritable)
    place = lock.folder();  // e.g. a full disk: the lock's file could not be made
  if (!place.isEmpty()) {
    messages.warning(QStringLiteral("Non è possibile scrivere in %1.\r"
                                    "Le forniture lette, le impostazioni e i salvataggi non potranno essere "
                                    "salvati: chiedere all'amministratore del computer il permesso di scrittura "
                                    "sulla cartella del programma.")
                         .arg(QDir::toNativeSeparators(place)));
  }
  // Both `Taken` and `NotWritable` let the run go on.
  return true;
}

}  // namespace pelorin
