#include "desk/core/context/FileHandOver.h"

#include <QFile>
#include <QFileInfo>

namespace pelorin::disk {

HandOver handOver(const QString& from, const QString& to) {
  const auto failed = [&](Step step, int error) {
    QFile::remove(from);
    return HandOver{error, step, QString()};
  };
  if (const int error = syncFile(from)) return failed(Step::File, error);
  const QString aside = to + QStringLiteral(".precedente");
  const QFileInfo target(to);
  const bool earlier = target.exists() || target.isSymLink();
  if (earlier) {
    if (const int error = renameUnsynced(to, aside)) return failed(Step::Rename, error);
  }
  // Back under its name, replacing the new file when that took the name already.
  const auto putBack = [&](HandOver done) {
    if (earlier && renameUnsynced(aside, to) != 0) done.earlierKeptAs = aside;
    return done;
  };
  if (const int error = renameUnsynced(from, to)) return putBack(failed(Step::Rename, error));
  if (const int error = syncFolder(QFileInfo(to).absolutePath())) {
    if (!earlier) QFile::remove(to);
    return putBack({error, Step::Folder, QString()});
  }
  if (earlier) QFile::remove(aside);
  return {};
}

}  // namespace pelorin::disk
