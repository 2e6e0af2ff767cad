#pragma once
// The print preview of a list: zoom, pages, print, and "Salva PDF".

#include <QPrintPreviewDialog>

#include "desk/core/context/DeskContext.h"
#include "desk/core/review/ReportTemplate.h"

class QTextDocument;

namespace pelorin {

class ReportPreview : public QPrintPreviewDialog {
  Q_OBJECT
 public:
  ReportPreview(DeskContext& ctx, QWidget* parent, const Report& report);
  ~ReportPreview() override;

  // Writes the report into a PDF file; the error is shown on failure.
  bool savePdf(const QString& path);

 private:
  DeskContext& ctx_;
  Report report_;
  QTextDocument* document_;
};

// Shows the report modally; a report whose data could not be read shows its error.
void showReportPreview(DeskContext& ctx, QWidget* parent, const Report& report);

}  // namespace pelorin
