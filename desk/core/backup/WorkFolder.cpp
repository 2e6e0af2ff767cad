#include "desk/core/backup/WorkFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>

#include "desk/core/context/DiskSync.h"
#include "desk/core/context/SystemErrorText.h"

namespace pelorin {

WorkFolder::WorkFolder(const QString& parent, QLatin1String prefix) {
  const QString folder = parent.endsWith(u'/') ? parent : parent + u'/';
  QByteArray pattern = disk::nativeName(folder + prefix + QStringLiteral("XXXXXX"));
  errno = 0;
  if (::mkdtemp(pattern.data()))
    path_ = QFile::decodeName(pattern);
  else
    error_ = lastSystemError();
}

WorkFolder::~WorkFolder() {
  if (!path_.isEmpty()) QDir(path_).removeRecursively();
}

QString WorkFolder::filePath(const QString& name) const { return QDir(path_).filePath(name); }

}  // namespace pelorin
