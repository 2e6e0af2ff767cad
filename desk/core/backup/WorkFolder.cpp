#include "desk/core/backup/WorkFolder.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "desk/core/context/DiskSync.h"
#include "desk/core/context/SystemErrorText.h"

namespace pelorin {

WorkFolder::WorkFolder(const QString& parent, QLatin1String prefix) {
  const QString folder = parent.endsWith(u'/') ? parent : parent + u'/';
  QByteArray pattern = disk::nativeName(folder + prefix + QStringLiteral("XXXXXX"));
  errno = 0;
  if (!::mkdtemp(pattern.data())) {
    error_ = lastSystemError();
    return;
  }
  // Made for the owner alone: as writable as its folder instead, so that another clerk's
  // desk of the group removes what a killed job left in it.
  if (const int error = disk::SharedMaking(folder).made(QFile::decodeName(pattern))) {
    ::rmdir(pattern.constData());
    error_ = error;
    return;
  }
  path_ = QFile::decodeName(pattern);
}

WorkFolder::~WorkFolder() {
  if (!path_.isEmpty()) QDir(path_).removeRecursively();
}

QString WorkFolder::filePath(const QString& name) const { return QDir(path_).filePath(name); }

}  // namespace pelorin
