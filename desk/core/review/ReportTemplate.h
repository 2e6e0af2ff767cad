#pragma once
// The printed lists. A template ("uiu.frf", "pendenti.frf" in the program folder)
// is a text file of three bands of HTML: [HEADER] once, [ROW] once for each row of
// the data, [FOOTER] once. In any band {NAME} is replaced by a report variable or,
// in the row band, by the row's field of that name; {NAME|euro} shows a number as
// euro with two decimals and {NAME|data} a stored date as dd/mm/yyyy. Lines starting
// with '#' before the first band are comments. Values are escaped as HTML.

#include <QHash>
#include <QList>
#include <QSqlRecord>
#include <QString>

#include <functional>

#include "desk/core/context/Outcome.h"

class QPageLayout;
class QPdfWriter;
class QTextDocument;

namespace pelorin {

struct DeskContext;

class ReportTemplate {
 public:
  // A missing or unreadable file gives the empty template, whose report is empty.
  static ReportTemplate load(const QString& path);
  static ReportTemplate parse(const QString& text);

  bool isEmpty() const { return header_.isEmpty() && row_.isEmpty() && footer_.isEmpty(); }
  QString render(const QHash<QString, QString>& variables, const QList<QSqlRecord>& rows) const;

 private:
  QString header_, row_, footer_;
};

struct Report {
  QString title;
  QString html;   // what the preview shows and prints
  QString error;  // set when the data could not be read: the whole message, heading included
};

// The current supply's units, from "uiu.frf": ENTE and PERIODO, all UIU fields.
Report unitListReport(const DeskContext& ctx, qint64 idPacchetto);
// Documents never sent, from "pendenti.frf": ENTE; DOC_PERIODO_RIF, ANNO, MESE, PROTOCOLLO.
Report pendingListReport(const DeskContext& ctx);

// Lays `doc` out for the printable area of `page`.
void setReportPage(QTextDocument& doc, const QPageLayout& page);

// Draws a laid-out report on the PDF's pages: false when they could not be drawn.
using ReportPainter = std::function<bool(const QTextDocument&, QPdfWriter&)>;

// Lays the report out on A4 pages into the PDF file the clerk named ("Salva PDF"),
// handed over as every finished file: written beside its name, then synced and named
// (disk::handOver). On failure an earlier file of that name is kept and the message
// names the cause (a disk too small for the file: choose another). `paint` stands in
// for the program's own drawing (tests).
Outcome writeReportPdf(const QString& html, const QString& pdfPath, const ReportPainter& paint = {});

}  // namespace pelorin
