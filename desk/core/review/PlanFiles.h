#pragma once
// Floor-plan sheets: where a sheet's TIFF lies in its supply, the viewer's copy in
// the temp folder, and how a plan is laid on a printed page.

#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

namespace pelorin {

struct AppPaths;

// The supply's PL/TIFF/<name>.<sheet as 000>; empty when the name would lead out
// of that folder. The file itself is looked up without regard to case.
QString planFilePath(const QString& supplyFolder, const QString& nomeFilePlan, int numScheda);

// temp/planimetria.tif below the program folder.
QString planCopyPath(const AppPaths& paths);

// Copies the sheet's plan to the viewer's copy and returns the copy's path. The
// copy of an earlier view is removed first, so a missing plan leaves no copy at
// all rather than another unit's plan. Empty when there is no plan to show, or when
// the copy could not be written: `error`, when given, then holds the system's error
// (0 for no plan).
QString preparePlanCopy(const AppPaths& paths, const QString& supplyFolder, const QString& nomeFilePlan,
                        int numScheda, int* error = nullptr);

// Where the image goes on a page of `paper` device pixels at `printerDpi`: fitted
// to the whole page keeping its proportions, or at its real size from the image's
// own resolution (`imageDpi`, 0 when unknown: then 1 image pixel = 1/`fallbackDpi` inch).
// Centred both ways, no margins.
QRectF planPrintRect(const QSize& image, double imageDpiX, double imageDpiY, const QSizeF& paper,
                     double printerDpi, bool fitToPage, double fallbackDpi = 200.0);

}  // namespace pelorin
