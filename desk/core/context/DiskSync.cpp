#include "desk/core/context/DiskSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace pelorin::disk {

namespace {

std::mutex observerLock;
StepObserver observer;

void told(Step step, const QString& path, const QString& to = QString()) {
  std::lock_guard<std::mutex> hold(observerLock);
  if (observer) observer(step, path, to);
}

int closeKeeping(int fd, int error) {
  ::close(fd);
  return error;
}

enum class Sync { Data, FileSystem };

int syncOpened(const QString& path, int flags, Sync how) {
  int fd;
  do fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  const int done = how == Sync::Data ? ::fsync(fd) : ::syncfs(fd);
  return closeKeeping(fd, done == 0 ? 0 : errno);
}

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

}  // namespace

int syncFile(const QString& path) {
  const int error = syncOpened(path, O_RDONLY, Sync::Data);
  if (error == 0) told(Step::File, path);
  return error;
}

int syncFolder(const QString& folder) {
  const int error = syncOpened(folder, O_RDONLY | O_DIRECTORY, Sync::Data);
  if (error == 0) told(Step::Folder, QDir::cleanPath(folder));
  return error;
}

int syncFileSystem(const QString& path) {
  const int error = syncOpened(path, O_RDONLY, Sync::FileSystem);
  if (error == 0) told(Step::FileSystem, path);
  return error;
}

int writeAhead(const QString& path) { return syncOpened(path, O_RDONLY, Sync::FileSystem); }

int renameFile(const QString& from, const QString& to) {
  if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) return errno;
  told(Step::Rename, from, to);
  return 0;
}

int replaceFile(const QString& from, const QString& to) {
  if (const int error = syncFile(from)) return error;
  if (const int error = renameFile(from, to)) return error;
  return syncFolder(folderOf(to));
}

int linkFile(const QString& from, const QString& to) {
  if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) return errno;
  told(Step::Link, from, to);
  return syncFolder(folderOf(to));
}

StepObserver observeSteps(StepObserver next) {
  std::lock_guard<std::mutex> hold(observerLock);
  std::swap(observer, next);
  return next;
}

}  // namespace pelorin::disk
