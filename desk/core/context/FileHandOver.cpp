#include "desk/core/context/FileHandOver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "desk/core/context/SystemErrorText.h"

namespace pelorin::disk {

namespace {

bool sameFile(const QString& a, const QString& b) {
  struct stat sa {};
  struct stat sb {};
  return ::lstat(nativeName(a).constData(), &sa) == 0 && ::lstat(nativeName(b).constData(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

constexpr int kSecondNames = 100;

// The longest name the folder of `path` takes, in bytes.
qsizetype nameLimit(const QString& path) {
  const long limit = ::pathconf(nativeName(QFileInfo(path).absolutePath()).constData(), _PC_NAME_MAX);
  return limit > 0 ? qsizetype(limit) : qsizetype(NAME_MAX);
}

// The `n`th second name of `to` (1: <name>.precedente, then <name>.precedente-N). A
// name that would pass the disk's limit loses the end of the file's own name instead:
// the clerk reads it in full wherever the copy is told.
QString secondName(const QString& to, int n) {
  QString suffix = QStringLiteral(".precedente");
  if (n > 1) suffix += u'-' + QString::number(n);
  QString name = QFileInfo(to).fileName();
  const QString folder = to.left(to.size() - name.size());
  const qsizetype room = nameLimit(to) - nativeName(suffix).size();
  while (!name.isEmpty() && nativeName(name).size() > room) {
    name.chop(1);
    if (!name.isEmpty() && name.back().isHighSurrogate()) name.chop(1);
  }
  return folder + name + suffix;
}

// The earlier file's second name. One taken may hold a copy the clerk was told of, so it
// is never reused: the next free one serves. Only a second name of this very file, left
// by a hand-over cut short, is taken over. A name the system cannot look at is tried,
// so that its own error is told; empty when all of them hold other files.
QString asideName(const QString& to) {
  for (int n = 1; n <= kSecondNames; ++n) {
    const QString aside = secondName(to, n);
    struct stat st {};
    if (::lstat(nativeName(aside).constData(), &st) != 0) return aside;
    if (sameFile(aside, to) && QFile::remove(aside)) return aside;
  }
  return {};
}

bool isFolder(const QString& path) {
  struct stat st {};
  return ::lstat(nativeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

HandOver handOver(const QString& from, const QString& to) {
  // A folder under the name is nobody's earlier file: it is never moved.
  if (isFolder(to)) {
    QFile::remove(from);
    return {EISDIR, Step::Rename, false, QString()};
  }
  const bool earlier = nameTaken(to);
  const auto failed = [&](Step step, int error) {
    QFile::remove(from);
    return HandOver{error, step, earlier, QString()};
  };
  // Made by the program: as writable as the folder it goes in.
  if (const int error = SharedMaking(QFileInfo(to).absolutePath()).made(from))
    return failed(Step::File, error);
  if (const int error = syncFile(from)) return failed(Step::File, error);
  // The earlier file takes a second name, so that its own stays on a whole file at every
  // step; where the disk has no links it moves aside instead.
  const QString aside = earlier ? asideName(to) : QString();
  if (earlier && aside.isEmpty()) {
    HandOver none = failed(Step::Link, EEXIST);
    none.noSecondName = true;
    return none;
  }
  bool linked = false;
  if (earlier) {
    const int error = linkUnsynced(to, aside);
    linked = error == 0;
    if (!linked && !linksRefused(error)) return failed(Step::Link, error);
    if (!linked) {
      // A rename would replace what the name holds.
      if (nameTaken(aside)) return failed(Step::Rename, EEXIST);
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

namespace {

QString notSaved(const QString& to, const QString& cause, bool hadEarlier, const QString& earlierKeptAs) {
  QString text = QStringLiteral("Impossibile salvare il file %1: %2.")
                     .arg(QDir::toNativeSeparators(QFileInfo(to).absoluteFilePath()), cause);
  if (!earlierKeptAs.isEmpty())
    text += QStringLiteral(
                "\rIl file precedente con lo stesso nome è conservato come %1: per riaverlo, "
                "rinominarlo in %2.")
                .arg(QDir::toNativeSeparators(QFileInfo(earlierKeptAs).absoluteFilePath()),
                     QFileInfo(to).fileName());
  else if (hadEarlier)
    text += QStringLiteral("\rIl file precedente con lo stesso nome è rimasto com'era.");
  return text;
}

// Every second name holds a copy kept when an earlier save failed: the clerk makes
// room among them.
QString noSecondNameText(const QString& to) {
  return QStringLiteral(
             "nella sua cartella ci sono già %1 copie precedenti di questo file (da %2 a %3): spostare "
             "altrove o eliminare quelle che non servono più, poi ripetere l'operazione")
      .arg(QString::number(kSecondNames), QFileInfo(secondName(to, 1)).fileName(),
           QFileInfo(secondName(to, kSecondNames)).fileName());
}

}  // namespace

QString handOverFailureText(const HandOver& failed, const QString& to, WrittenTo where) {
  const QString cause = failed.noSecondName ? noSecondNameText(to) : fileWriteErrorText(failed.error, where);
  return notSaved(to, cause, failed.hadEarlier, failed.earlierKeptAs);
}

QString notSavedText(const QString& to, const QString& cause) {
  return notSaved(to, cause, nameTaken(to) && !isFolder(to), QString());
}

int saveWhole(const QString& path, const QByteArray& bytes) {
  const QString part = path + QStringLiteral(".nuovo");
  int fd = -1;
  if (const int error = createFile(part, fd)) return error;
  // The earlier file's permissions carry over to its replacement, with what its folder
  // gives where the earlier file had less.
  struct stat earlier {};
  int error = 0;
  if (::stat(nativeName(path).constData(), &earlier) == 0 && S_ISREG(earlier.st_mode) &&
      ::fchmod(fd, earlier.st_mode & 07777) == 0)
    error = SharedMaking(QFileInfo(path).absolutePath()).file(fd);
  if (error == 0) error = writeWhole(fd, bytes.constData(), bytes.size());
  if (::close(fd) != 0 && error == 0) error = lastSystemError();
  // The bytes through the disk layer's own checked sync, before they take the name.
  if (error == 0) error = syncFile(part);
  if (error == 0) error = renameUnsynced(part, path);
  if (error != 0) ::unlink(nativeName(part).constData());
  return error;
}

}  // namespace pelorin::disk
