/*
 * Finds a sheet's floor-plan TIFF in the supply, copies it whole into one fixed file in the temp
 * folder for the viewer, and works out where an image goes on a printed page. preparePlanCopy
 * joins the parts in order: it makes the temp folder, removes the previous copy, resolves the
 * source with planFilePath, reads it with readWhole and saves the bytes with disk::saveWhole. Each
 * failure comes back as a PlanCopy holding the system error and the clerk's text. planPrintRect
 * stands apart and touches no file.
 */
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
#include "desk/core/review/Attachments.h"

namespace pelorin {

namespace {
// An empty name counts as leaving the folder too, so planFilePath gives no path for it rather than
// a bare ".000".
bool nameLeavesFolder(const QString& name) {
  return name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
         name.contains(QStringLiteral(".."));
}

// The whole file into `bytes`: 0, or the system's error.
int readWhole(const QString& path, QByteArray& bytes) {
  QFile file(path);
  // Cleared so that a value left by earlier calls is not taken as the cause of this open.
  errno = 0;
  // Qt refuses a folder itself, leaving errno as it was.
  if (!file.open(QIODevice::ReadOnly)) return QFileInfo(path).isDir() ? EISDIR : lastSystemError();
  errno = 0;
  bytes = file.readAll();
  // A read that fails reports its own cause; a whole read returns 0 with `bytes` holding the file.
  return file.error() == QFileDevice::NoError ? 0 : lastSystemError();
}

QString planNotReadText(const QString& plan, int error) {
  return QStringLiteral(
             "Impossibile visualizzare la planimetria.\rIl file %1 della fornitura non può essere letto: "
             "%2. Controllare che il file sia accessibile; se il problema si ripete, chiamare l'assistenza.")
      .arg(QDir::toNativeSeparators(plan), systemErrorText(error));
}

}  // namespace

QString planFilePath(const QString& supplyFolder, const QString& nomeFilePlan, int numScheda) {
  if (nameLeavesFolder(nomeFilePlan) || numScheda < 0) return {};
  const QString folder = QDir(supplyFolder).filePath(QStringLiteral("PL/TIFF"));
  // The width 3 is a minimum: name "ABC" with sheet 7 gives "ABC.007", and sheet 1234 gives
  // "ABC.1234".
  const QString name =
      nomeFilePlan + QLatin1Char('.') + QStringLiteral("%1").arg(numScheda, 3, 10, QLatin1Char('0'));
  const auto found =
      common::findNoCase(QFile::encodeName(folder).toStdString(), QFile::encodeName(name).toStdString());
  if (found) return QFile::decodeName(QByteArray::fromStdString(found->string()));
  // With no match in any case the path is still built as named; preparePlanCopy then finds nothing
  // there and treats it as no plan.
  return QDir(folder).filePath(name);
}

QString planCopyPath(const AppPaths& paths) {
  return QDir(paths.temp()).filePath(QStringLiteral("planimetria.tif"));
}

PlanCopy preparePlanCopy(const AppPaths& paths, const QString& supplyFolder, const QString& nomeFilePlan,
                         int numScheda) {
  const auto notCopied = [&](int error) {
    return PlanCopy{QString(), error, viewCopyFailureText(paths, QStringLiteral("la planimetria"), error)};
  };
  if (const int error = disk::makeFolders(paths.temp())) return notCopied(error);
  const QString copy = planCopyPath(paths);
  // Only ENOENT is accepted: any other refusal to remove the old copy stops here, before the
  // source is looked up.
  if (::unlink(disk::nativeName(copy).constData()) != 0 && errno != ENOENT)
    return notCopied(lastSystemError());
  const QString source = planFilePath(paths.supplyPath(supplyFolder), nomeFilePlan, numScheda);
  // A rejected name or a missing source gives the default PlanCopy: no path and error 0, so
  // failed() is false and the viewer opens empty.
  if (source.isEmpty() || !disk::nameTaken(source)) return {};
  QByteArray bytes;
  // This failure names the source plan, while the others describe the copy through
  // viewCopyFailureText.
  if (const int why = readWhole(source, bytes)) return {QString(), why, planNotReadText(source, why)};
  // A copy to look at, never shown cut short; no power cut need find it.
  if (const int why = disk::saveWhole(copy, bytes)) return notCopied(why);
  return {copy, 0, QString()};
}

QRectF planPrintRect(const QSize& image, double imageDpiX, double imageDpiY, const QSizeF& paper,
                     double printerDpi, bool fitToPage, double fallbackDpi) {
  // An empty image or an empty page gives a null rectangle.
  if (image.isEmpty() || paper.isEmpty()) return {};
  QSizeF size;
  if (fitToPage) {
    size = QSizeF(image).scaled(paper, Qt::KeepAspectRatio);
  } else {
    const double dx = imageDpiX > 0 ? imageDpiX : fallbackDpi;
    const double dy = imageDpiY > 0 ? imageDpiY : fallbackDpi;
    // Pixels over image dpi give inches, times printer dpi give device pixels: 1600 px at 200 dpi
    // is 8 in, so 4800 at 600 dpi. A dpi of 0 or less uses the fallback.
    size = QSizeF(image.width() / dx * printerDpi, image.height() / dy * printerDpi);
  }
  // An 8x10 in image at 600 dpi (4800x6000) on 4962x7014 paper sits at (81, 507); an image larger
  // than the page gets negative offsets and overhangs it evenly on both sides.
  return QRectF(QPointF((paper.width() - size.width()) / 2, (paper.height() - size.height()) / 2), size);
}

}  // namespace pelorin
