#include "desk/core/context/FileHandOver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "desk/core/context/SystemErrorText.h"

namespace pelorin::disk {

HandOver handOver(const QString& from, const QString& to) {
  const bool earlier = nameTaken(to);
  const auto failed = [&](Step step, int error) {
    QFile::remove(from);
    return HandOver{error, step, earlier, QString()};
  };
  struct stat held {};
  if (earlier && ::lstat(nativeName(to).constData(), &held) == 0 && S_ISDIR(held.st_mode))
    return failed(Step::Rename, EISDIR);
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
  const QString part = path + QStringLiteral(".nuovo");
  int fd = -1;
  if (const int error = createFile(part, fd)) return error;
  // The earlier file's permissions carry over to its replacement.
  struct stat earlier {};
  if (::stat(nativeName(path).constData(), &earlier) == 0 && S_ISREG(earlier.st_mode))
    ::fchmod(fd, earlier.st_mode & 07777);
  int error = writeWhole(fd, bytes.constData(), bytes.size());
  if (::close(fd) != 0 && error == 0) error = lastSystemError();
  // The bytes through the disk layer's own checked sync, before they take the name.
  if (error == 0) error = syncFile(part);
  if (error == 0) error = renameUnsynced(part, path);
  if (error != 0) ::unlink(nativeName(part).constData());
  return error;
}

}  // namespace pelorin::disk
