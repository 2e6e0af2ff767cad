#include "desk/core/context/ProgramLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "desk/core/context/DiskSync.h"

namespace pelorin {

namespace {
// Past this size the log starts again, keeping the previous one as .old.
constexpr qint64 kMaxBytes = 1024 * 1024;
}  // namespace

QString ProgramLog::fileIn(const QString& programFolder) {
  return QDir(programFolder).filePath(QStringLiteral("pelorin.log"));
}

void ProgramLog::append(const QStringList& lines) const {
  if (file_.isEmpty() || lines.isEmpty()) return;
  QFile f(file_);
  if (f.size() > kMaxBytes) {
    QFile::remove(file_ + QStringLiteral(".old"));
    QFile::rename(file_, file_ + QStringLiteral(".old"));
  }
  const bool made = !f.exists();
  if (!f.open(QIODevice::Append | QIODevice::Text)) return;
  // The clerks of a group share one log in a folder they share.
  if (made) disk::SharedMaking(QFileInfo(file_).absolutePath()).file(f.handle());
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  for (const QString& line : lines) f.write((stamp + QStringLiteral("  ") + line + u'\n').toUtf8());
}

}  // namespace pelorin
