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

// The viewer's copy of a sheet's plan, or why there is none.
struct PlanCopy {
  QString path;     // the copy; empty when there is no plan, or it could not be shown
  int error = 0;    // the system's error when the plan could not be read or copied
  QString failure;  // then the clerk's message, naming the plan or the program folder

  bool failed() const { return error != 0; }
};

// Copies the sheet's plan to the viewer's copy. The copy of an earlier view is removed
// first, so a plan missing or unreadable leaves no copy at all rather than another
// unit's plan. A sheet whose plan file is missing has no plan (the viewer opens empty);
// a plan file that is there but cannot be read, or a copy that cannot be written,
// fails with its cause.
PlanCopy preparePlanCopy(const AppPaths& paths, const QString& supplyFolder, const QString& nomeFilePlan,
                         int numScheda);

// Where the image goes on a page of `paper` device pixels at `printerDpi`: fitted
// to the whole page keeping its proportions, or at its real size from the image's
// own resolution (`imageDpi`, 0 when unknown: then 1 image pixel = 1/`fallbackDpi` inch).
// Centred both ways, no margins.
QRectF planPrintRect(const QSize& image, double imageDpiX, double imageDpiY, const QSizeF& paper,
                     double printerDpi, bool fitToPage, double fallbackDpi = 200.0);

}  // namespace pelorin
