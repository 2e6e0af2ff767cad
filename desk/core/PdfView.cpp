#include "desk/core/PdfView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/FileNames.h"
#include "desk/core/DeskContext.h"

namespace pelorin {

namespace {

// The file as it exists on disk, whatever the case of its name; the path as given
// when there is none.
QString existingNoCase(const QString& path) {
  const auto found = common::findNoCase(std::filesystem::path(QFile::encodeName(path).toStdString()));
  if (!found || !std::filesystem::is_regular_file(*found)) return path;
  return QFile::decodeName(QByteArray::fromStdString(found->string()));
}

}  // namespace

QString documentPdfPath(const QString& dataFilePath) {
  return dataFilePath.left(dataFilePath.size() - 4) + QStringLiteral(".pdf");
}

QString existingDocumentPdf(const QString& dataFilePath) {
  const QFileInfo pdf(documentPdfPath(dataFilePath));
  const auto found = common::findNoCase(QFile::encodeName(pdf.absolutePath()).toStdString(),
                                        QFile::encodeName(pdf.fileName()).toStdString());
  if (!found || !std::filesystem::is_regular_file(*found)) return {};
  return QFile::decodeName(QByteArray::fromStdString(found->string()));
}

bool protocolLeavesFolder(const QString& protocollo) {
  return protocollo.contains(QLatin1Char('/')) || protocollo.contains(QLatin1Char('\\')) ||
         protocollo.contains(QStringLiteral(".."));
}

bool showDocumentPdf(const DeskContext& ctx, const QString& protocollo, const QString& dataFilePath) {
  QString pdf;
  if (!protocolLeavesFolder(protocollo) && dataFilePath.size() > 4) {
    pdf = existingDocumentPdf(dataFilePath);
    if (pdf.isEmpty() && ctx.shell) {
      // The maker's exit code says nothing: only the PDF it leaves counts.
      // The agency may ship the data file as .DAT.
      ctx.shell->run(ctx.paths.orvelPdfProgram(), {existingNoCase(dataFilePath)}, ctx.paths.orvelPdfFolder());
      pdf = existingDocumentPdf(dataFilePath);
    }
  }
  if (pdf.isEmpty()) {
    if (ctx.messages) ctx.messages->information(QStringLiteral("Errore nella creazione del documento PDF"));
    return false;
  }
  if (ctx.shell) ctx.shell->open(pdf);
  return true;
}

}  // namespace pelorin
