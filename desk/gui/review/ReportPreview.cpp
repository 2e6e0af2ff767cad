/*
 * Previews an HTML report on A4 pages with 15 mm margins and adds a 'Salva PDF' action to the
 * preview's toolbar. The report's HTML is laid into a text document that is printed on each
 * repaint. Saving as PDF writes the HTML again through writeReportPdf().
 */
#include "desk/gui/review/ReportPreview.h"

#include <QAction>
#include <QFileDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QToolBar>

namespace pelorin {

ReportPreview::ReportPreview(DeskContext& ctx, QWidget* parent, const Report& report)
    : QPrintPreviewDialog(parent), ctx_(ctx), report_(report), document_(new QTextDocument(this)) {
  setWindowTitle(report.title);
  printer()->setPageSize(QPageSize(QPageSize::A4));
  printer()->setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
  document_->setHtml(report.html);
  connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
    // The page layout is taken from the printer on every repaint, so a page or orientation change
    // made in the preview applies before printing.
    setReportPage(*document_, printer->pageLayout());
    document_->print(printer);
  });
  // Without a toolbar child the preview still works, only without 'Salva PDF'.
  if (auto* bar = findChild<QToolBar*>()) {
    bar->addSeparator();
    QAction* save = bar->addAction(QStringLiteral("Salva PDF"));
    save->setToolTip(QStringLiteral("Salva l'elenco in un file PDF"));
    connect(save, &QAction::triggered, this, [this] {
      // The suggested name is the report's title plus '.pdf'; a cancelled dialog gives an empty
      // path and nothing is saved.
      const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Salva PDF"),
                                                        report_.title + QStringLiteral(".pdf"),
                                                        QStringLiteral("Documenti PDF (*.pdf)"));
      if (!path.isEmpty()) savePdf(path);
    });
  }
  resize(900, 700);
}

ReportPreview::~ReportPreview() = default;

bool ReportPreview::savePdf(const QString& path) {
  const Outcome written = writeReportPdf(report_.html, path);
  if (!written && ctx_.messages) ctx_.messages->error(written.message);
  return written.ok;
}

void showReportPreview(DeskContext& ctx, QWidget* parent, const Report& report) {
  // A non-empty error takes precedence, and no preview is built.
  if (!report.error.isEmpty()) {
    if (ctx.messages) ctx.messages->error(report.error);
    return;
  }
  ReportPreview preview(ctx, parent, report);
  preview.exec();
}

}  // namespace pelorin
