#include "desk/core/frame/ProgramFolderLock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <limits>
#include <optional>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "desk/core/context/DiskSync.h"
#include "desk/core/context/Messages.h"

namespace pelorin {

namespace {

// A desk that is starting writes its lock just after making the file: a holder that
// still cannot be read after this long is none.
constexpr int kUnreadableWaitMs = 1000;
constexpr int kPollMs = 50;
// Rounds of taking the lock, each after one left lock was removed.
constexpr int kRounds = 3;

// The line this program adds after QLockFile's own, which earlier desks read.
const QByteArray kFolderKey = QByteArrayLiteral("folder=");

bool writable(const QString& path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; }

// What a lock file says of its holder.
struct Holder {
  qint64 pid = 0;
  QString program;
  QString host;
  QByteArray hostId;
  QByteArray bootId;
  std::optional<QString> folder;  // absent from the lock of an earlier desk
};

// The holder, or nothing when the file holds no lock's text. QLockFile writes
// "pid\nprogram\ncomputer\n", then the computer's and the boot's ids.
std::optional<Holder> readHolder(const QString& path) {
  if (!QFileInfo(path).isFile()) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QList<QByteArray> lines = file.read(64 * 1024).split('\n');
  lines.removeLast();  // after the last line end: nothing, or a line not yet ended
  if (lines.size() < 3) return std::nullopt;
  Holder holder;
  bool number = false;
  holder.pid = lines[0].toLongLong(&number);
  if (!number || holder.pid <= 0 || holder.pid > std::numeric_limits<pid_t>::max()) return std::nullopt;
  holder.program = QString::fromUtf8(lines[1]);
  holder.host = QString::fromUtf8(lines[2]);
  for (qsizetype i = 3; i < lines.size(); ++i) {
    if (lines[i].startsWith(kFolderKey))
      holder.folder = QString::fromUtf8(QByteArray::fromPercentEncoding(lines[i].mid(kFolderKey.size())));
    else if (i == 3)
      holder.hostId = lines[i];
    else if (i == 4)
      holder.bootId = lines[i];
  }
  return holder;
}

// The holder of a file; one still being written by a desk that is starting is
// waited for a short while. A folder of that name is no lock being written.
std::optional<Holder> holderOf(const QString& path, bool wait) {
  const QDeadlineTimer deadline(wait ? kUnreadableWaitMs : 0);
  for (;;) {
    std::optional<Holder> holder = readHolder(path);
    if (holder || deadline.hasExpired() || QFileInfo(path).isDir() || !disk::nameTaken(path)) return holder;
    QThread::msleep(kPollMs);
  }
}

// As QLockFile tells computers apart: by the computer's id where both are known.
bool onThisComputer(const Holder& holder) {
  const QByteArray ours = QSysInfo::machineUniqueId();
  if (!holder.hostId.isEmpty() && !ours.isEmpty()) return holder.hostId == ours;
  return holder.host.isEmpty() || holder.host == QSysInfo::machineHostName();
}

// The holder runs on this computer: its process is there and is that program.
bool running(const Holder& holder) {
  if (!holder.bootId.isEmpty() && holder.bootId != QSysInfo::bootUniqueId()) return false;  // restarted since
  if (::kill(pid_t(holder.pid), 0) == -1 && errno == ESRCH) return false;
  // A process number taken again by another program.
  QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(holder.pid)).symLinkTarget();
  if (exe.isEmpty()) return true;  // another user's process: it may well be a desk
  if (exe.endsWith(QLatin1String(" (deleted)"))) exe.chop(10);
  return QFileInfo(exe).fileName() == QFileInfo(holder.program).fileName();
}

}  // namespace

ProgramFolderLock::ProgramFolderLock(const QString& programFolder) {
  const QString canonical = QFileInfo(programFolder).canonicalFilePath();
  folder_ = canonical.isEmpty() ? QDir::cleanPath(programFolder) : canonical;
  lock_ = std::make_unique<QLockFile>(lockPath());
  // Never judged stale by its age: only a process known to have ended gives it up.
  lock_->setStaleLockTime(0);
}

ProgramFolderLock::~ProgramFolderLock() = default;

QString ProgramFolderLock::lockPath() const { return QDir(folder_).filePath(lockFileName()); }

bool ProgramFolderLock::held() const { return lock_->isLocked(); }

ProgramFolderLock::Result ProgramFolderLock::take(QString& message) {
  message.clear();
  const QString where = QDir::toNativeSeparators(folder_);
  const QString lockFile = QDir::toNativeSeparators(lockPath());
  const QString openHere = QStringLiteral(
                               "Il programma è già aperto sulla cartella %1 su questo computer.\r"
                               "Usare il programma già aperto, oppure chiuderlo e avviarlo di nuovo.")
                               .arg(where);
  for (int round = 0; round < kRounds; ++round) {
    if (lock_->tryLock(0)) {
      noteFolder();
      return Result::Taken;
    }
    if (lock_->error() != QLockFile::LockFailedError) return Result::NotWritable;
    const std::optional<Holder> holder = holderOf(lockPath(), round == 0);
    if (!holder && !disk::nameTaken(lockPath())) continue;  // given up meanwhile
    if (holder && !onThisComputer(*holder)) {
      message = QStringLiteral(
                    "Il programma è già aperto sulla cartella %1 dal computer %2.\r"
                    "Chiudere il programma su quel computer e avviarlo di nuovo. Se quel computer "
                    "è spento o si è bloccato, eliminare il file %3 e avviarlo di nuovo.")
                    .arg(where, holder->host, lockFile);
      return Result::HeldElsewhere;
    }
    const bool live = holder && running(*holder);
    if (live && (!holder->folder || *holder->folder == folder_)) {
      message = openHere;
      return Result::HeldElsewhere;
    }
    // No running desk holds this folder: the lock was left by one that ended, taken
    // for another folder (this one is a copy), or holds nothing a desk writes.
    if (!writable(folder_)) return Result::NotWritable;
    if (removeLeftLock()) continue;
    if (live) {
      // Its desk still holds the file: the folder was moved or renamed while open.
      message = openHere;
      return Result::HeldElsewhere;
    }
    QThread::msleep(kPollMs);  // another desk may be replacing it at this moment
  }
  message =
      QStringLiteral(
          "Il file di blocco %1 è danneggiato o non leggibile e il programma non può sostituirlo.\r"
          "Se il programma non è aperto su questa cartella da un altro computer, eliminare %1 (o chiedere "
          "all'amministratore del computer di eliminarlo) e avviare di nuovo il programma.")
          .arg(lockFile);
  return Result::Damaged;
}

bool ProgramFolderLock::removeLeftLock() const {
  const QByteArray name = QFile::encodeName(lockPath());
  struct stat named;
  if (::lstat(name.constData(), &named) != 0) return errno == ENOENT;
  if (S_ISDIR(named.st_mode)) return ::rmdir(name.constData()) == 0;  // an empty one only
  // Never two desks removing it at once: the guard QLockFile itself uses.
  QLockFile guard(lockPath() + QStringLiteral(".rmlock"));
  if (!guard.tryLock(0)) return false;
  disk::shareMade(lockPath() + QStringLiteral(".rmlock"));  // made in the folder, as all the program makes
  if (S_ISLNK(named.st_mode)) return ::unlink(name.constData()) == 0;
  int fd = ::open(name.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  const bool readOnly = fd < 0;
  if (readOnly) fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  // A file this user may not open tells nothing of its holder.
  if (fd < 0) return errno == EACCES && ::unlink(name.constData()) == 0;
  // A desk holds its own lock file locked, as QLockFile does (the second kind of lock
  // for network folders): a file locked by someone stays.
  struct flock range = {};
  range.l_type = readOnly ? F_RDLCK : F_WRLCK;
  range.l_whence = SEEK_SET;
  struct stat opened;
  const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fcntl(fd, F_SETLK, &range) == 0 &&
                       ::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev &&
                       opened.st_ino == named.st_ino && ::unlink(name.constData()) == 0;
  ::close(fd);
  return removed;
}

void ProgramFolderLock::noteFolder() const {
  QFile file(lockPath());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  file.write(kFolderKey + QUrl::toPercentEncoding(folder_, "/") + '\n');
  // Another clerk's desk of the group reads it, and takes it over once this one ended.
  disk::SharedMaking(folder_).file(file.handle());
}

QString ProgramFolderLock::unwritablePlace() const {
  const QDir dir(folder_);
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
  if (taken == ProgramFolderLock::Result::HeldElsewhere || taken == ProgramFolderLock::Result::Damaged) {
    messages.error(refused);
    return false;
  }
  tellUnwritableFolder(lock, messages, taken == ProgramFolderLock::Result::NotWritable);
  return true;
}

void tellUnwritableFolder(const ProgramFolderLock& lock, Messages& messages, bool lockNotMade) {
  QString place = lock.unwritablePlace();
  if (place.isEmpty() && lockNotMade)
    place = lock.folder();  // e.g. a full disk: the lock's file could not be made
  if (!place.isEmpty()) {
    messages.warning(
        QStringLiteral("Non è possibile scrivere in %1.\r"
                       "Le forniture lette, le impostazioni e i salvataggi non potranno essere "
                       "salvati: chiedere all'amministratore del computer il permesso di scrittura "
                       "sulla cartella del programma.")
            .arg(QDir::toNativeSeparators(place)));
  }
}

}  // namespace pelorin
