#include "support/Folders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace pelorin::test {

QStringList filesBelow(const QString& folder) {
  QStringList found;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) found.append(QDir(folder).relativeFilePath(it.next()));
  found.sort();
  return found;
}

bool holdsNothing(const QString& folder) {
  return QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace pelorin::test
