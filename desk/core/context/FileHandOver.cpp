#include "desk/core/context/FileHandOver.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace pelorin::disk {

namespace {

// Links refused by the disk itself (a USB stick's FAT has none).
bool linksRefused(int error) {
  return error == EPERM || error == EMLINK || error == ENOTSUP || error == ENOSYS || error == EXDEV;
}

}  // namespace

HandOver handOver(const QString& from, const QString& to) {
  const auto failed = [&](Step step, int error) {
    QFile::remove(from);
    return HandOver{error, step, QString()};
  };
  if (const int error = syncFile(from)) return failed(Step::File, error);
  const QString aside = to + QStringLiteral(".precedente");
  const QFileInfo target(to);
  const bool earlier = target.exists() || target.isSymLink();
  // The earlier file takes a second name, so that its own stays on a whole file at every
  // step; where the disk has no links it moves aside instead. A second name left by a
  // hand-over that never ended holds an older copy than the one under the name now.
  bool linked = false;
  if (earlier) {
    int error = linkUnsynced(to, aside);
    if (error == EEXIST && QFile::remove(aside)) error = linkUnsynced(to, aside);
    linked = error == 0;
    if (!linked && linksRefused(error)) error = renameUnsynced(to, aside);
    if (error != 0) return failed(linked ? Step::Link : Step::Rename, error);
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
    return putBack({error, Step::Folder, QString()}, true);
  if (earlier) QFile::remove(aside);
  return {};
}

int saveWhole(const QString& path, const QByteArray& bytes) {
  // Unbuffered, so that a write cut short by a full disk is seen: a buffered QSaveFile
  // renames what fitted over the file as if it were whole.
  QSaveFile f(path);
  errno = 0;
  bool written = f.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  for (qsizetype done = 0; written && done < bytes.size();) {
    const qint64 n = f.write(bytes.constData() + done, bytes.size() - done);
    written = n > 0;
    done += n;
  }
  if (written && f.commit()) return 0;
  return errno != 0 ? errno : EIO;  // an uncommitted file goes with its temporary name
}

}  // namespace pelorin::disk
