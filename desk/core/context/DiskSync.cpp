/*
 * Wraps POSIX disk steps (create, copy, rename, link, folder making, fsync of files, folders and
 * file systems) so each returns an errno value, 0 on success. Files and folders made here also
 * take the group or others' write bits their parent folder has (SharedMaking). Tests may install a
 * gate that fails a step with a chosen error and an observer that hears each step that succeeded.
 * The two hooks, the log file and the set of devices already reported share one mutex. replaceFile
 * and copyFile chain the steps so new contents are on disk before their name is.
 */
#include "desk/core/context/DiskSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>
#include <vector>

#include "desk/core/context/ProgramLog.h"
#include "desk/core/context/SystemErrorText.h"

namespace pelorin::disk {

namespace {

// Guards observer, gate, logFile and toldCannotSync.
std::mutex hooksLock;
StepObserver observer;
StepGate gate;
QString logFile;
std::set<dev_t> toldCannotSync;

// The hooks are called outside the lock: a hook may take disk steps of its own.
void told(Step step, const QString& path, const QString& to = QString()) {
  StepObserver call;
  {
    std::lock_guard<std::mutex> hold(hooksLock);
    // Copied under the lock and called after it is released.
    call = observer;
  }
  if (call) call(step, path, to);
}

// The error a test makes the step fail with; 0 to take it.
int refused(Step step, const QString& path, const QString& to = QString()) {
  StepGate call;
  {
    std::lock_guard<std::mutex> hold(hooksLock);
    call = gate;
  }
  return call ? call(step, path, to) : 0;
}

// Retries only on EINTR. O_CLOEXEC keeps the descriptor out of launched programs.
int openRetrying(const QString& path, int flags, mode_t mode = 0) {
  int fd;
  do fd = ::open(nativeName(path).constData(), flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// The close's own result is dropped: callers evaluate errno into `error` before this runs, so
// close cannot change what is returned.
int closeKeeping(int fd, int error) {
  ::close(fd);
  return error;
}

int fsyncOpened(const QString& path, int flags) {
  const int fd = openRetrying(path, flags);
  if (fd < 0) return errno;
  return closeKeeping(fd, ::fsync(fd) == 0 ? 0 : errno);
}

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

// A folder's sync refused by a file system that has none.
bool cannotSyncFolders(int error) { return error == EINVAL || error == ENOTSUP || error == ENOSYS; }

// Said once for each file system met that way.
void tellCannotSync(const QString& folder, int error) {
  struct stat st {};
  // A folder that cannot be stat'ed counts as device 0, so all such folders share one notice.
  const dev_t device = ::stat(nativeName(folder).constData(), &st) == 0 ? st.st_dev : dev_t(0);
  QString file;
  {
    std::lock_guard<std::mutex> hold(hooksLock);
    // insert reports false for a device already told, and nothing is logged again.
    if (!toldCannotSync.insert(device).second) return;
    file = logFile;
  }
  // With no log file set the notice is dropped, though the device stays marked until setLogFile
  // clears the set.
  if (file.isEmpty()) return;
  ProgramLog(file).append(
      {QStringLiteral(
           "Il disco della cartella %1 non permette di confermare la registrazione dei file appena "
           "salvati (%2): i file vi vengono salvati, ma un'interruzione di corrente subito dopo un "
           "salvataggio potrebbe far sparire il file appena salvato o riportarne la versione precedente.")
           .arg(QDir::toNativeSeparators(folder), systemErrorText(error))});
}

// Copies in 256 KiB blocks until read returns 0 at end of file; an interrupted read is retried.
int copyBytes(int in, int out) {
  std::vector<char> buffer(256 * 1024);
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    if (const int error = writeWhole(out, buffer.data(), got)) return error;
  }
}

}  // namespace

QByteArray nativeName(const QString& path) { return QFile::encodeName(path); }

// Group-writable parent: files get group read/write and folders group rwx; the same for others.
// When the parent cannot be stat'ed no bits are added.
SharedMaking::SharedMaking(const QString& folder) {
  struct stat st {};
  if (::stat(nativeName(folder).constData(), &st) != 0) return;
  if (st.st_mode & S_IWGRP) {
    fileBits_ |= S_IRGRP | S_IWGRP;
    folderBits_ |= S_IRWXG;
  }
  if (st.st_mode & S_IWOTH) {
    fileBits_ |= S_IROTH | S_IWOTH;
    folderBits_ |= S_IRWXO;
  }
}

// Only adds bits, never removes them. The mask drops the file-type bits from st_mode before
// fchmod.
int SharedMaking::file(int fd) const {
  if (!shares()) return 0;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  const mode_t wanted = st.st_mode | (S_ISDIR(st.st_mode) ? folderBits_ : fileBits_);
  if (wanted == st.st_mode) return 0;
  return ::fchmod(fd, wanted & 07777) == 0 ? 0 : errno;
}

int SharedMaking::made(const QString& path) const {
  if (!shares()) return 0;
  struct stat st {};
  const QByteArray name = nativeName(path);
  // lstat, so a link is judged as itself and its target is left alone.
  if (::lstat(name.constData(), &st) != 0) return errno;
  if (S_ISLNK(st.st_mode)) return 0;  // never made here: nothing to give
  const mode_t wanted = st.st_mode | (S_ISDIR(st.st_mode) ? folderBits_ : fileBits_);
  if (wanted == st.st_mode) return 0;
  return ::chmod(name.constData(), wanted & 07777) == 0 ? 0 : errno;
}

int shareMade(const QString& path) {
  // The bits come from the folder holding the absolute, cleaned path.
  return SharedMaking(QFileInfo(QDir::cleanPath(QFileInfo(path).absoluteFilePath())).absolutePath())
      .made(path);
}

int writeWhole(int fd, const char* data, qint64 size) {
  while (size > 0) {
    errno = 0;
    const ssize_t put = ::write(fd, data, size_t(size));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return lastSystemError();  // nothing written and no errno: the disk took no more
    data += put;
    size -= put;
  }
  return 0;
}

// The stale name is unlinked first so O_EXCL can create it; O_NOFOLLOW refuses a link in its
// place. If the sharing bits fail, the new file is removed and fd is set to -1.
int createFile(const QString& path, int& fd) {
  ::unlink(nativeName(path).constData());
  fd = openRetrying(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  if (fd < 0) return lastSystemError();
  if (const int error = SharedMaking(folderOf(path)).file(fd)) {
    ::close(fd);
    ::unlink(nativeName(path).constData());
    fd = -1;
    return error;
  }
  return 0;
}

// mkdir's 0777 is cut by the umask, and the sharing bits are added back after. Syncing the parent
// puts the new name on disk.
int makeFolder(const QString& folder) {
  const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  if (::mkdir(nativeName(clean).constData(), 0777) != 0) return lastSystemError();
  // Taken back when its name is not on the disk: a later try makes it, and syncs it, again.
  int error = SharedMaking(folderOf(clean)).made(clean);
  if (error == 0) error = syncFolder(folderOf(clean));
  if (error != 0) {
    ::rmdir(nativeName(clean).constData());
    return error;
  }
  return 0;
}

// Walks up until a directory is found. For /a/b/c with only /a present, missing is [/a/b, /a/b/c].
// A non-directory in the way gives EEXIST when it is the target itself and ENOTDIR for a parent.
// On failure the folders made here are removed, innermost first, since `made` is prepended.
int makeFolders(const QString& folder) {
  const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  // The folders missing on the way, the outermost first.
  QStringList missing;
  for (QString at = target; !QFileInfo(at).isDir(); at = folderOf(at)) {
    struct stat st {};
    if (::lstat(nativeName(at).constData(), &st) == 0) {
      // Made a moment ago by another (a second desk making the same folder): there, whoever
      // made it.
      if (QFileInfo(at).isDir()) break;
      return at == target ? EEXIST : ENOTDIR;
    }
    if (errno != ENOENT) return lastSystemError();
    missing.prepend(at);
  }
  QStringList made;
  for (const QString& at : missing) {
    const int error = makeFolder(at);
    if (error == 0) {
      made.prepend(at);
    } else if (error != EEXIST || !QFileInfo(at).isDir()) {  // EEXIST: made meanwhile by another
      for (const QString& back : made) ::rmdir(nativeName(back).constData());
      return error;
    }
  }
  return 0;
}

bool nameTaken(const QString& path) {
  struct stat st {};
  // Taken also when lstat fails for any reason other than ENOENT, such as EACCES. A dangling link
  // counts as taken.
  return ::lstat(nativeName(path).constData(), &st) == 0 || errno != ENOENT;
}

// The errors by which a file system or a cross-device pair refuses a hard link.
bool linksRefused(int error) {
  return error == EPERM || error == EMLINK || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS ||
         error == EXDEV;
}

void setLogFile(const QString& file) {
  std::lock_guard<std::mutex> hold(hooksLock);
  logFile = file;
  toldCannotSync.clear();  // a new log hears it again
}

// Opens for writing first. When that is refused for rights, a read-only disk, a folder or a busy
// file, it fsyncs through a read-only open.
int syncFile(const QString& path) {
  if (const int error = refused(Step::File, path)) return error;
  int error = fsyncOpened(path, O_WRONLY);
  if (error == EACCES || error == EPERM || error == EROFS || error == EISDIR || error == ETXTBSY)
    error = fsyncOpened(path, O_RDONLY);
  if (error == 0) told(Step::File, path);
  return error;
}

// A file system that cannot sync folders is logged once and treated as success.
int syncFolder(const QString& folder) {
  const QString clean = QDir::cleanPath(folder);
  int error = refused(Step::Folder, clean);
  if (error == 0) error = fsyncOpened(folder, O_RDONLY | O_DIRECTORY);
  if (cannotSyncFolders(error)) {
    tellCannotSync(clean, error);
    error = 0;
  }
  if (error == 0) told(Step::Folder, clean);
  return error;
}

// False only for the unsupported-sync errors; success and any other error both give true.
bool syncsFolders(const QString& folder) {
  int error = refused(Step::Folder, QDir::cleanPath(folder));
  if (error == 0) error = fsyncOpened(folder, O_RDONLY | O_DIRECTORY);
  if (!cannotSyncFolders(error)) return true;
  tellCannotSync(QDir::cleanPath(folder), error);
  return false;
}

// Opens the folder once; an open error is kept and returned by every later sync.
FileSystemSync::FileSystemSync(const QString& folder) : folder_(QDir::cleanPath(folder)) {
  fd_ = openRetrying(folder_, O_RDONLY | O_DIRECTORY);
  if (fd_ < 0) openError_ = errno;
}

FileSystemSync::~FileSystemSync() {
  if (fd_ >= 0) ::close(fd_);
}

int FileSystemSync::sync() { return syncBy(true); }

int FileSystemSync::writeAhead() { return syncBy(false); }

// writeAhead is gated as its own step and tells no observer; sync is gated as FileSystem and told.
int FileSystemSync::syncBy(bool toldDone) {
  if (fd_ < 0) return openError_;
  if (const int error = refused(toldDone ? Step::FileSystem : Step::WriteAhead, folder_)) return error;
  if (::syncfs(fd_) != 0) return errno;
  if (toldDone) told(Step::FileSystem, folder_);
  return 0;
}

// Leaves both file and folder unsynced; the caller syncs.
int renameUnsynced(const QString& from, const QString& to) {
  if (const int error = refused(Step::Rename, from, to)) return error;
  if (std::rename(nativeName(from).constData(), nativeName(to).constData()) != 0) return errno;
  told(Step::Rename, from, to);
  return 0;
}

// Order matters: the contents are fsynced before the rename so the new name never points at
// unwritten data. The folder is synced after, so the rename itself survives a power cut. A folder
// sync error is returned after the rename has already happened.
int replaceFile(const QString& from, const QString& to) {
  if (const int error = SharedMaking(folderOf(to)).made(from)) return error;
  if (const int error = syncFile(from)) return error;
  if (const int error = renameUnsynced(from, to)) return error;
  return syncFolder(folderOf(to));
}

int linkUnsynced(const QString& from, const QString& to) {
  if (const int error = refused(Step::Link, from, to)) return error;
  if (::link(nativeName(from).constData(), nativeName(to).constData()) != 0) return errno;
  told(Step::Link, from, to);
  return 0;
}

// The link is removed again when its folder cannot be synced.
int linkFile(const QString& from, const QString& to) {
  if (const int error = linkUnsynced(from, to)) return error;
  if (const int error = syncFolder(folderOf(to))) {
    ::unlink(nativeName(to).constData());
    return error;
  }
  return 0;
}

// O_EXCL makes an existing destination fail, and then nothing is removed. After the destination is
// created, any error (including one from closing it, where a delayed write error shows) removes
// the copy.
int copyFile(const QString& from, const QString& to) {
  if (const int error = refused(Step::Copy, from, to)) return error;
  const int in = openRetrying(from, O_RDONLY);
  if (in < 0) return errno;
  const int out = openRetrying(to, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (out < 0) return closeKeeping(in, errno);
  int error = SharedMaking(folderOf(to)).file(out);
  if (error == 0) error = copyBytes(in, out);
  ::close(in);
  if (::close(out) != 0 && error == 0) error = errno;
  if (error == 0) {
    told(Step::Copy, from, to);
    error = syncFile(to);
  }
  if (error == 0) error = syncFolder(folderOf(to));
  if (error != 0) ::unlink(nativeName(to).constData());  // made here: nobody else's
  return error;
}

StepObserver observeSteps(StepObserver next) {
  std::lock_guard<std::mutex> hold(hooksLock);
  // Swaps in the new hook and returns the previous one, so a test can put it back.
  std::swap(observer, next);
  return next;
}

StepGate gateSteps(StepGate next) {
  std::lock_guard<std::mutex> hold(hooksLock);
  std::swap(gate, next);
  return next;
}

}  // namespace pelorin::disk
