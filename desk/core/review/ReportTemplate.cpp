/*
 * Turns a banded template and query rows into report HTML, and writes that HTML to a PDF. Each
 * report function runs its query, and build passes the rows and the variables to the template
 * loaded from the program folder; a failed query gives a Report carrying only the archive's
 * message. writeReportPdf lays the HTML out with setReportPage and paints the pages into a ".tmp"
 * file whose writes PdfFile watches. The finished file takes the chosen name through
 * disk::handOver only when both the disk and the painting succeeded.
 */
#include "desk/core/review/ReportTemplate.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QScreen>
#include <QSqlError>
#include <QTextDocument>

#include <cerrno>

#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/context/DeskContext.h"
#include "desk/core/context/FileHandOver.h"
#include "desk/core/context/SystemErrorText.h"
#include "desk/core/review/UnitDetail.h"

namespace pelorin {

namespace {

QString fieldText(const QVariant& v, const QString& format) {
  if (format == QLatin1String("euro")) return formatEuro(v, 2);
  if (format == QLatin1String("data")) return formatDate(v);
  // Only "euro" and "data" are known formats; any other, or none, gives the value's plain text.
  return v.toString();
}

QString fill(const QString& band, const QHash<QString, QString>& variables, const QSqlRecord* row) {
  // Braces around letters, digits or underscores, with an optional lower-case format after a pipe:
  // "{IMPORTO|euro}" gives name IMPORTO and format euro, while "{A-B}" or "{X|Euro}" do not match
  // and stay in the output as written.
  static const QRegularExpression placeholder(QStringLiteral("\\{([A-Za-z0-9_]+)(?:\\|([a-z]+))?\\}"));
  QString out;
  qsizetype last = 0;
  auto it = placeholder.globalMatch(band);
  while (it.hasNext()) {
    const auto m = it.next();
    out += band.mid(last, m.capturedStart() - last);
    const QString name = m.captured(1);
    QString value;
    // Variables win over fields of the same name and take no format; a name found in neither
    // becomes empty text.
    if (variables.contains(name)) {
      value = variables.value(name);
    } else if (row && row->indexOf(name) >= 0) {
      value = fieldText(row->value(name), m.captured(2));
    }
    // Only the substituted values are escaped; the band's own text is HTML and passes unchanged.
    out += value.toHtmlEscaped();
    last = m.capturedEnd();
  }
  out += band.mid(last);
  return out;
}

// A statement with its one named value.
bool run(ArchiveQuery& q, const QString& sql, const QString& name, const QVariant& value) {
  q.prepare(sql);
  q.bindValue(name, value);
  return q.exec();
}

QList<QSqlRecord> readAll(ArchiveQuery& q) {
  QList<QSqlRecord> rows;
  while (q.next()) rows.append(q.record());
  return rows;
}

Report build(const DeskContext& ctx, const QString& title, const QString& templateName,
             const QHash<QString, QString>& variables, ArchiveQuery& query, bool ran) {
  Report r;
  r.title = title;
  if (!ran) {
    r.error = archiveFailureMessage(query.lastError());
    return r;
  }
  const QList<QSqlRecord> rows = readAll(query);
  // A template that cannot be read renders empty HTML and sets no error.
  r.html = ReportTemplate::load(ctx.paths.file(templateName)).render(variables, rows);
  return r;
}

}  // namespace

ReportTemplate ReportTemplate::load(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return parse(QString::fromUtf8(f.readAll()));
}

ReportTemplate ReportTemplate::parse(const QString& text) {
  ReportTemplate t;
  // Lines before the first marker are dropped; a marker seen a second time appends to its band
  // rather than replacing it.
  QString* band = nullptr;
  QStringList lines = text.split(QLatin1Char('\n'));
  // Without this, a text ending in a newline would add an empty line to the last band.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // after the last line end
  for (QString line : lines) {
    // Files with CRLF line ends leave no carriage return in the HTML.
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    // Markers are matched trimmed, so indented markers count, while band lines keep their own
    // spaces.
    const QString marker = line.trimmed();
    if (marker == QLatin1String("[HEADER]")) {
      band = &t.header_;
      continue;
    }
    if (marker == QLatin1String("[ROW]")) {
      band = &t.row_;
      continue;
    }
    if (marker == QLatin1String("[FOOTER]")) {
      band = &t.footer_;
      continue;
    }
    if (!band) continue;  // comments before the first band
    *band += line + QLatin1Char('\n');
  }
  return t;
}

QString ReportTemplate::render(const QHash<QString, QString>& variables,
                               const QList<QSqlRecord>& rows) const {
  // An empty template gives empty HTML even when there are rows.
  if (isEmpty()) return {};
  QString html = fill(header_, variables, nullptr);
  for (const QSqlRecord& row : rows) html += fill(row_, variables, &row);
  html += fill(footer_, variables, nullptr);
  return html;
}

Report unitListReport(const DeskContext& ctx, qint64 idPacchetto) {
  QString periodo;
  ArchiveQuery p(ctx.db);
  // A supply not found or a failed query leaves PERIODO empty; only a failure of the list query
  // itself is reported.
  if (run(p, QStringLiteral("select DOC_PERIODO_RIF from PACCHETTI where (ID_PACCHETTO = :id)"),
          QStringLiteral(":id"), idPacchetto) &&
      p.next())
    periodo = p.value(0).toString();

  ArchiveQuery q(ctx.db);
  const bool ran = run(q, QStringLiteral("select * from UIU where (ID_PACCHETTO = :id) order by ID_UIU"),
                       QStringLiteral(":id"), idPacchetto);
  return build(ctx, QStringLiteral("Elenco U.I.U."), QStringLiteral("uiu.frf"),
               {{QStringLiteral("ENTE"), ctx.ente ? ctx.ente->denominazione : QString()},
                {QStringLiteral("PERIODO"), periodo}},
               q, ran);
}

Report pendingListReport(const DeskContext& ctx) {
  // A month's documents in the order they came on both archives (the server's sort
  // keeps no order among equals).
  ArchiveQuery q(ctx.db);
  // A document counts when its DATA_INVIO is earlier than the bound date or is null.
  const bool ran =
      run(q,
          QStringLiteral("select P.DOC_PERIODO_RIF,P.ANNO, P.MESE, D.PROTOCOLLO from PACCHETTI P\n"
                         "join ORVEL D on (P.ID_PACCHETTO = D.ID_PACCHETTO)\n"
                         "where (D.DATA_INVIO < :dal) or (D.DATA_INVIO IS NULL)\n"
                         "order by P.ANNO, P.MESE, D.ID_ORVEL"),
          QStringLiteral(":dal"), QStringLiteral("1980-01-01"));
  return build(ctx, QStringLiteral("Verifiche pendenti"), QStringLiteral("pendenti.frf"),
               {{QStringLiteral("ENTE"), ctx.ente ? ctx.ente->denominazione : QString()}}, q, ran);
}

void setReportPage(QTextDocument& doc, const QPageLayout& page) {
  // Laid out at the resolution the document measures its fonts in (the screen's),
  // then scaled to the device.
  const QScreen* screen = QGuiApplication::primaryScreen();
  // 96 dpi when there is no screen. An A4 page less 15 mm margins is 180x267 mm, about 7.09x10.51
  // in, so a page of about 680x1009 at 96 dpi.
  const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
  doc.setPageSize(page.paintRect(QPageLayout::Inch).size() * dpi);
  // No margin of the document's own: the margins already come from the page layout.
  doc.setDocumentMargin(0);
}

namespace {

// The PDF's file, keeping the system's reason for the first write it refused: the
// painting goes on after that, and the calls it makes may set errno again.
class PdfFile : public QFile {
 public:
  using QFile::QFile;
  // Set only at the first refusal; later failures do not overwrite it.
  int refused = 0;

 protected:
  qint64 writeData(const char* data, qint64 size) override {
    errno = 0;
    const qint64 put = QFile::writeData(data, size);
    // A short write counts as refused.
    if (put != size && refused == 0) refused = lastSystemError();
    return put;
  }
};

// As QTextDocument::print draws a document laid out in pages, but with the end of the
// painting seen: the writer's last bytes go out there.
bool paintPages(const QTextDocument& doc, QPdfWriter& writer) {
  QPainter painter;
  if (!painter.begin(&writer)) return false;
  const QSizeF page = doc.pageSize();
  // Scales the layout's screen-dpi units to the writer's device pixels, each axis on its own.
  painter.scale(writer.width() / page.width(), writer.height() / page.height());
  bool ok = true;
  for (int i = 0; ok && i < doc.pageCount(); ++i) {
    if (i > 0 && !writer.newPage()) ok = false;
    // The layout is one tall strip; page i is the slice starting at i times the page height, and
    // translating by its top and clipping to it draws only that slice.
    const QRectF view(0, i * page.height(), page.width(), page.height());
    painter.save();
    painter.translate(0, -view.top());
    painter.setClipRect(view);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view;
    // Text is drawn black whatever palette the application has.
    context.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(&painter, context);
    painter.restore();
  }
  // The writer's last bytes go out at end(), so its result counts as much as the pages.
  return painter.end() && ok;
}

}  // namespace

Outcome writeReportPdf(const QString& html, const QString& pdfPath, const ReportPainter& paint) {
  // Written beside the chosen name, which it takes only once whole and on the disk.
  const QString partPath = pdfPath + QStringLiteral(".tmp");
  const auto failed = [&](int error) {
    QFile::remove(partPath);
    return Outcome::failure(disk::notSavedText(pdfPath, fileWriteErrorText(error, WrittenTo::ChosenPlace)));
  };
  PdfFile file(partPath);
  errno = 0;
  // Truncate, so a ".tmp" left by an earlier run does not keep any of its old bytes.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return failed(lastSystemError());
  bool painted = false;
  {
    // The writer and the document live in this block, so both are gone before the file is flushed
    // and checked below.
    QPdfWriter writer(&file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    QTextDocument doc;
    doc.setHtml(html);
    setReportPage(doc, writer.pageLayout());
    painted = paint ? paint(doc, writer) : paintPages(doc, writer);
  }
  // A write the disk refused shows in the file, at the last flush at the latest.
  errno = 0;
  if (!file.flush() && file.refused == 0) file.refused = lastSystemError();
  file.close();
  // An error Qt saw with no system cause is reported as EIO.
  if (file.refused == 0 && file.error() != QFileDevice::NoError) file.refused = EIO;
  // A refusal by the disk is named before a painting failure, as the disk's cause is the one the
  // message gives.
  if (file.refused != 0) return failed(file.refused);
  if (!painted) {
    // Nothing the disk refused: the pages could not be drawn into the PDF.
    QFile::remove(partPath);
    return Outcome::failure(
        disk::notSavedText(
            pdfPath, QStringLiteral("il programma non è riuscito a comporre le pagine del documento PDF")) +
        QStringLiteral("\rRiprovare; se il problema si ripete, chiudere e riaprire il programma."));
  }
  // Only here does the chosen name change; every failure above leaves an earlier file of that name
  // as it was.
  if (const disk::HandOver done = disk::handOver(partPath, pdfPath); !done)
    return Outcome::failure(disk::handOverFailureText(done, pdfPath, WrittenTo::ChosenPlace));
  return Outcome::success();
}

}  // namespace pelorin
