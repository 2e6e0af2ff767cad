#include "desk/core/context/ProgramLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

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
  if (!f.open(QIODevice::Append | QIODevice::Text)) return;
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  for (const QString& line : lines) f.write((stamp + QStringLiteral("  ") + line + u'\n').toUtf8());
}

}  // namespace pelorin
