#include "desk/core/context/AppPaths.h"

namespace pelorin {

QString AppPaths::supplyPath(const QString& stored) const {
  QString path = stored;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));  // an archive written on Windows
  path = QDir::cleanPath(path);
  const QString own = QDir::cleanPath(forniture()) + QLatin1Char('/');
  if (path.startsWith(own) && path.size() > own.size()) return path;
  // The part below the last FORNITURE of the stored path.
  const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  for (qsizetype i = parts.size() - 2; i >= 0; --i) {
    if (parts[i].compare(QLatin1String("FORNITURE"), Qt::CaseInsensitive) != 0) continue;
    const QStringList below = parts.mid(i + 1);
    if (below.contains(QLatin1String(".."))) return {};
    return own + below.join(QLatin1Char('/'));
  }
  return {};
}

}  // namespace pelorin
