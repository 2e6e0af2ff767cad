#include "desk/core/PdfView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/FileNames.h"
#include "common/PdfNames.h"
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
  return QString::fromStdString(common::deskPdfPath(dataFilePath.toStdString()));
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

bool showDocumentPdf(const DeskContext& ctx, const QString& protocollo, const QString& storedPath,
                     std::chrono::milliseconds timeLimit) {
  const QString dataFilePath = ctx.paths.supplyPath(storedPath);
  QString pdf;
  if (!protocolLeavesFolder(protocollo) && dataFilePath.size() > 4) {
    // The maker gives the PDF its name only when it is whole, so a PDF found here was
    // left by a run that succeeded.
    pdf = existingDocumentPdf(dataFilePath);
    if (pdf.isEmpty() && ctx.shell) {
      // The agency may ship the data file as .DAT.
      const int exitCode = ctx.shell->run(ctx.paths.orvelPdfProgram(), {existingNoCase(dataFilePath)},
                                          ctx.paths.orvelPdfFolder(), timeLimit);
      pdf = existingDocumentPdf(dataFilePath);
      if (exitCode != 0 && !pdf.isEmpty()) {
        // There was none before the run: whatever a failed run left is neither shown
        // nor taken as rendered at the next request.
        QFile::remove(pdf);
        pdf.clear();
      }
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
