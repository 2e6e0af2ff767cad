#include "desk/core/review/ReportTemplate.h"

#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextDocument>

#include "desk/core/archive/ArchiveDamageWatch.h"
#include "desk/core/context/DeskContext.h"
#include "desk/core/review/UnitDetail.h"

namespace pelorin {

namespace {

QString fieldText(const QVariant& v, const QString& format) {
  if (format == QLatin1String("euro")) return formatEuro(v, 2);
  if (format == QLatin1String("data")) return formatDate(v);
  return v.toString();
}

QString fill(const QString& band, const QHash<QString, QString>& variables, const QSqlRecord* row) {
  static const QRegularExpression placeholder(QStringLiteral("\\{([A-Za-z0-9_]+)(?:\\|([a-z]+))?\\}"));
  QString out;
  qsizetype last = 0;
  auto it = placeholder.globalMatch(band);
  while (it.hasNext()) {
    const auto m = it.next();
    out += band.mid(last, m.capturedStart() - last);
    const QString name = m.captured(1);
    QString value;
    if (variables.contains(name)) {
      value = variables.value(name);
    } else if (row && row->indexOf(name) >= 0) {
      value = fieldText(row->value(name), m.captured(2));
    }
    out += value.toHtmlEscaped();
    last = m.capturedEnd();
  }
  out += band.mid(last);
  return out;
}

QList<QSqlRecord> readAll(QSqlQuery& q) {
  QList<QSqlRecord> rows;
  while (q.next()) rows.append(q.record());
  return rows;
}

Report build(const DeskContext& ctx, const QString& title, const QString& templateName,
             const QHash<QString, QString>& variables, QSqlQuery& query, bool ran) {
  Report r;
  r.title = title;
  if (!ran) {
    r.error = ArchiveDamageWatch::toldText(query.lastError());
    return r;
  }
  const QList<QSqlRecord> rows = readAll(query);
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
  QString* band = nullptr;
  QStringList lines = text.split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // after the last line end
  for (QString line : lines) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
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
  if (isEmpty()) return {};
  QString html = fill(header_, variables, nullptr);
  for (const QSqlRecord& row : rows) html += fill(row_, variables, &row);
  html += fill(footer_, variables, nullptr);
  return html;
}

Report unitListReport(const DeskContext& ctx, qint64 idPacchetto) {
  QString periodo;
  QSqlQuery p(ctx.db);
  p.prepare(QStringLiteral("select DOC_PERIODO_RIF from PACCHETTI where (ID_PACCHETTO = :id)"));
  p.bindValue(QStringLiteral(":id"), idPacchetto);
  if (p.exec() && p.next()) periodo = p.value(0).toString();

  QSqlQuery q(ctx.db);
  q.prepare(QStringLiteral("select * from UIU where (ID_PACCHETTO = :id) order by ID_UIU"));
  q.bindValue(QStringLiteral(":id"), idPacchetto);
  const bool ran = q.exec();
  return build(ctx, QStringLiteral("Elenco U.I.U."), QStringLiteral("uiu.frf"),
               {{QStringLiteral("ENTE"), ctx.ente ? ctx.ente->denominazione : QString()},
                {QStringLiteral("PERIODO"), periodo}},
               q, ran);
}

Report pendingListReport(const DeskContext& ctx) {
  QSqlQuery q(ctx.db);
  q.prepare(
      QStringLiteral("select P.DOC_PERIODO_RIF,P.ANNO, P.MESE, D.PROTOCOLLO from PACCHETTI P\n"
                     "join ORVEL D on (P.ID_PACCHETTO = D.ID_PACCHETTO)\n"
                     "where (D.DATA_INVIO < :dal) or (D.DATA_INVIO IS NULL)\n"
                     "order by P.ANNO, P.MESE"));
  q.bindValue(QStringLiteral(":dal"), QStringLiteral("1980-01-01"));
  const bool ran = q.exec();
  return build(ctx, QStringLiteral("Verifiche pendenti"), QStringLiteral("pendenti.frf"),
               {{QStringLiteral("ENTE"), ctx.ente ? ctx.ente->denominazione : QString()}}, q, ran);
}

void setReportPage(QTextDocument& doc, const QPageLayout& page) {
  // Laid out at the resolution the document measures its fonts in (the screen's),
  // then scaled to the device.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
  doc.setPageSize(page.paintRect(QPageLayout::Inch).size() * dpi);
  doc.setDocumentMargin(0);
}

bool writeReportPdf(const QString& html, const QString& pdfPath) {
  QPdfWriter writer(pdfPath);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
  QTextDocument doc;
  doc.setHtml(html);
  setReportPage(doc, writer.pageLayout());
  doc.print(&writer);
  return QFile::exists(pdfPath);
}

}  // namespace pelorin
