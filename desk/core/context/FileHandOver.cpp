#include "desk/core/context/FileHandOver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "desk/core/context/SystemErrorText.h"

namespace pelorin::disk {

namespace {

// Writes all of `bytes` to `fd`.
int writeAll(int fd, const QByteArray& bytes) {
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    errno = 0;
    const ssize_t put = ::write(fd, data, size_t(left));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return lastSystemError();
    data += put;
    left -= put;
  }
  return 0;
}

// The new file beside `path`, in place of any left there by a run that never ended;
// its descriptor, or -1 with errno.
int createBeside(const QString& path, QString& made) {
  made = path + QStringLiteral(".nuovo");
  ::unlink(nativeName(made).constData());
  int fd;
  do fd = ::open(nativeName(made).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

HandOver handOver(const QString& from, const QString& to) {
  const bool earlier = nameTaken(to);
  const auto failed = [&](Step step, int error) {
    QFile::remove(from);
    return HandOver{error, step, earlier, QString()};
  };
  if (const int error = syncFile(from)) return failed(Step::File, error);
  const QString aside = to + QStringLiteral(".precedente");
  // The earlier file takes a second name, so that its own stays on a whole file at every
  // step; where the disk has no links it moves aside instead. A second name left by a
  // hand-over that never ended holds an older copy than the one under the name now.
  bool linked = false;
  if (earlier) {
    int error = linkUnsynced(to, aside);
    if (error == EEXIST && QFile::remove(aside)) error = linkUnsynced(to, aside);
    linked = error == 0;
    if (!linked && !linksRefused(error)) return failed(Step::Link, error);
    if (!linked) {
      if (const int moved = renameUnsynced(to, aside)) return failed(Step::Rename, moved);
    }
  }
  // Back under its name, replacing the new file when that took the name already.
  const auto putBack = [&](HandOver done, bool renamed) {
    if (!earlier) {
      if (renamed) QFile::remove(to);
    } else if (linked && !renamed) {
      QFile::remove(aside);
    } else if (renameUnsynced(aside, to) != 0) {
      done.earlierKeptAs = aside;
    }
    return done;
  };
  if (const int error = renameUnsynced(from, to)) return putBack(failed(Step::Rename, error), false);
  if (const int error = syncFolder(QFileInfo(to).absolutePath()))
    return putBack({error, Step::Folder, earlier, QString()}, true);
  if (earlier) QFile::remove(aside);
  return {0, Step::File, earlier, QString()};
}

QString handOverFailureText(const HandOver& failed, const QString& to) {
  QString text =
      QStringLiteral("Impossibile salvare il file %1: %2.")
          .arg(QDir::toNativeSeparators(QFileInfo(to).absoluteFilePath()), fileWriteErrorText(failed.error));
  if (!failed.earlierKeptAs.isEmpty())
    text += QStringLiteral(
                "\rIl file precedente con lo stesso nome è conservato come %1: per riaverlo, "
                "rinominarlo %2.")
                .arg(QDir::toNativeSeparators(QFileInfo(failed.earlierKeptAs).absoluteFilePath()),
                     QFileInfo(to).fileName());
  else if (failed.hadEarlier)
    text += QStringLiteral("\rIl file precedente con lo stesso nome è rimasto com'era.");
  return text;
}

int saveWhole(const QString& path, const QByteArray& bytes) {
  QString part;
  const int fd = createBeside(path, part);
  if (fd < 0) return lastSystemError();
  // The earlier file's permissions carry over to its replacement.
  struct stat earlier {};
  int error = 0;
  if (::stat(nativeName(path).constData(), &earlier) == 0 && S_ISREG(earlier.st_mode))
    ::fchmod(fd, earlier.st_mode & 07777);
  error = writeAll(fd, bytes);
  if (::close(fd) != 0 && error == 0) error = lastSystemError();
  // The bytes through the disk layer's own checked sync, before they take the name.
  if (error == 0) error = syncFile(part);
  if (error == 0) error = renameUnsynced(part, path);
  if (error != 0) ::unlink(nativeName(part).constData());
  return error;
}

}  // namespace pelorin::disk
