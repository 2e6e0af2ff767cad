#include "desk/core/review/PlanFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <cerrno>

#include "common/FileNames.h"
#include "desk/core/context/AppPaths.h"
#include "desk/core/context/DiskSync.h"
#include "desk/core/context/FileHandOver.h"
#include "desk/core/context/SystemErrorText.h"

namespace pelorin {

namespace {
bool nameLeavesFolder(const QString& name) {
  return name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
         name.contains(QStringLiteral(".."));
}
}  // namespace

QString planFilePath(const QString& supplyFolder, const QString& nomeFilePlan, int numScheda) {
  if (nameLeavesFolder(nomeFilePlan) || numScheda < 0) return {};
  const QString folder = QDir(supplyFolder).filePath(QStringLiteral("PL/TIFF"));
  const QString name =
      nomeFilePlan + QLatin1Char('.') + QStringLiteral("%1").arg(numScheda, 3, 10, QLatin1Char('0'));
  const auto found =
      common::findNoCase(QFile::encodeName(folder).toStdString(), QFile::encodeName(name).toStdString());
  if (found) return QFile::decodeName(QByteArray::fromStdString(found->string()));
  return QDir(folder).filePath(name);
}

QString planCopyPath(const AppPaths& paths) {
  return QDir(paths.temp()).filePath(QStringLiteral("planimetria.tif"));
}

QString preparePlanCopy(const AppPaths& paths, const QString& supplyFolder, const QString& nomeFilePlan,
                        int numScheda, int* error) {
  int unused = 0;
  int& failed = error ? *error : unused;
  failed = 0;
  errno = 0;
  if (!QDir().mkpath(paths.temp())) {
    failed = lastSystemError();
    return {};
  }
  const QString copy = planCopyPath(paths);
  if (::unlink(disk::nativeName(copy).constData()) != 0 && errno != ENOENT) {
    failed = lastSystemError();
    return {};
  }
  const QString source = planFilePath(paths.supplyPath(supplyFolder), nomeFilePlan, numScheda);
  if (source.isEmpty() || !QFileInfo(source).isFile()) return {};
  QFile plan(source);
  if (!plan.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = plan.readAll();
  if (plan.error() != QFileDevice::NoError) return {};
  // A copy to look at, never shown cut short; no power cut need find it.
  failed = disk::saveWhole(copy, bytes);
  return failed == 0 ? copy : QString();
}

QRectF planPrintRect(const QSize& image, double imageDpiX, double imageDpiY, const QSizeF& paper,
                     double printerDpi, bool fitToPage, double fallbackDpi) {
  if (image.isEmpty() || paper.isEmpty()) return {};
  QSizeF size;
  if (fitToPage) {
    size = QSizeF(image).scaled(paper, Qt::KeepAspectRatio);
  } else {
    const double dx = imageDpiX > 0 ? imageDpiX : fallbackDpi;
    const double dy = imageDpiY > 0 ? imageDpiY : fallbackDpi;
    size = QSizeF(image.width() / dx * printerDpi, image.height() / dy * printerDpi);
  }
  return QRectF(QPointF((paper.width() - size.width()) / 2, (paper.height() - size.height()) / 2), size);
}

}  // namespace pelorin
