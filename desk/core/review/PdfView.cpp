#include "desk/core/review/PdfView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "common/FileNames.h"
#include "common/PdfNames.h"
#include "desk/core/context/DeskContext.h"
#include "desk/core/context/DiskSync.h"
#include "desk/core/context/Shell.h"

namespace pelorin {

namespace {

// The file as it exists on disk, whatever the case of its name; the path as given
// when there is none.
QString existingNoCase(const QString& path) {
  const auto found = common::findNoCase(std::filesystem::path(QFile::encodeName(path).toStdString()));
  if (!found || !std::filesystem::is_regular_file(*found)) return path;
  return QFile::decodeName(QByteArray::fromStdString(found->string()));
}

// How long the program was given, as the clerk reads it.
QString timeGiven(std::chrono::milliseconds timeLimit) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeLimit).count();
  if (seconds >= 120 && seconds % 60 == 0) return QStringLiteral("%1 minuti").arg(seconds / 60);
  return QStringLiteral("%1 secondi").arg(seconds);
}

// Why the maker gave no PDF, as far as the desk can tell: its own words when it gave
// some, else how its run ended.
QString makerFailure(const ProgramEnd& end, const QString& program, std::chrono::milliseconds timeLimit) {
  QStringList lines;
  switch (end.kind) {
    case ProgramEnd::Kind::NotStarted:
      return QStringLiteral(
                 "Impossibile avviare il programma %1: verificare che l'installazione sia completa.")
          .arg(QDir::toNativeSeparators(program));
    case ProgramEnd::Kind::TimedOut:
      lines << QStringLiteral("Il programma %1 non ha finito entro %2 ed è stato fermato: riprovare.")
                   .arg(QDir::toNativeSeparators(program), timeGiven(timeLimit));
      break;
    case ProgramEnd::Kind::Crashed:
      lines << QStringLiteral("Il programma %1 si è interrotto in modo anomalo: riprovare.")
                   .arg(QDir::toNativeSeparators(program));
      break;
    case ProgramEnd::Kind::Exited:
    case ProgramEnd::Kind::Unknown: break;
  }
  const QString reason = makerReason(end.standardError);
  if (!reason.isEmpty()) lines << reason;
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

QString makerReason(const QByteArray& standardError) {
  constexpr qsizetype kLastLines = 8;  // the maker ends with its reason; anything longer is not for the clerk
  static const QRegularExpression exitCode(QStringLiteral("\\{-?\\d+\\}$"));
  QStringList lines;
  for (QString line : QString::fromLocal8Bit(standardError).split(QLatin1Char('\n'))) {
    line = line.remove(exitCode).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1String("*********")) ||
        line == QLatin1String("Lavoro interrotto a causa di errori."))
      continue;
    // The message of a folder with blanks ends its sentence on a line of its own.
    if (line == QLatin1String(".") && !lines.isEmpty())
      lines.last() += line;
    else
      lines << line;
  }
  if (lines.size() > kLastLines) lines = lines.mid(lines.size() - kLastLines);
  return lines.join(QLatin1Char('\n'));
}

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
  QString reason;
  if (!protocolLeavesFolder(protocollo) && dataFilePath.size() > 4) {
    // The maker gives the PDF its name only when it is whole, so a PDF found here was
    // left by a run that succeeded.
    pdf = existingDocumentPdf(dataFilePath);
    if (pdf.isEmpty() && ctx.shell) {
      // The agency may ship the data file as .DAT.
      const ProgramEnd end = ctx.shell->runToEnd(ctx.paths.orvelPdfProgram(), {existingNoCase(dataFilePath)},
                                                 ctx.paths.orvelPdfFolder(), timeLimit);
      pdf = existingDocumentPdf(dataFilePath);
      if (end.exitCode != 0 && !pdf.isEmpty()) {
        // There was none before the run: whatever a failed run left is neither shown
        // nor taken as rendered at the next request.
        QFile::remove(pdf);
        pdf.clear();
      }
      if (pdf.isEmpty()) reason = makerFailure(end, ctx.paths.orvelPdfProgram(), timeLimit);
      // Made by the maker with the account's umask: as writable as the supply's folder, as
      // all the program makes there. Shown all the same should that fail: it is whole.
      if (!pdf.isEmpty()) disk::shareMade(pdf);
    }
  }
  if (pdf.isEmpty()) {
    // The maker's reason, when there is one, below the line the clerk knows.
    QString text = QStringLiteral("Errore nella creazione del documento PDF");
    if (!reason.isEmpty()) text += QStringLiteral("\n\n") + reason;
    if (ctx.messages) ctx.messages->information(text);
    return false;
  }
  if (ctx.shell) ctx.shell->open(pdf);
  return true;
}

}  // namespace pelorin
