#pragma once
// Showing an ORVEL document as PDF: the batch PDF maker renders the data file
// into a PDF beside it, which is then opened; a PDF already there is opened as it is.

#include <QByteArray>
#include <QString>
#include <chrono>

namespace pelorin {

struct DeskContext;

// The data file's path less its last four characters, plus ".pdf".
QString documentPdfPath(const QString& dataFilePath);

// The PDF of the data file as it exists on disk (the maker writes the name in
// upper case with ".PDF"), or empty when there is none.
QString existingDocumentPdf(const QString& dataFilePath);

// A protocol number that would lead out of the supply's DOC folder.
bool protocolLeavesFolder(const QString& protocollo);

// How long one document may take the maker before the desk gives up on it.
inline constexpr std::chrono::milliseconds kMakerTimeLimit = std::chrono::minutes(3);

// The lines of the maker's standard error that tell why it failed, as it wrote them:
// without the line of each document, the exit code and the closing line.
QString makerReason(const QByteArray& standardError);

// Renders when needed and opens the PDF; "Errore nella creazione del documento PDF"
// when the maker fails, crashes or outlives `timeLimit`, or leaves no PDF, followed by
// the maker's reason or how its run ended. Returns
// whether a PDF was opened.
bool showDocumentPdf(const DeskContext& ctx, const QString& protocollo, const QString& dataFilePath,
                     std::chrono::milliseconds timeLimit = kMakerTimeLimit);

}  // namespace pelorin
