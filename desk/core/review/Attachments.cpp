/*
 * Takes an attachment's kind from its extension, loads a DOC or PDF whole into an Attachment, and
 * shows one by writing it to temp/view.<kind> and asking the shell to open it. A failure becomes
 * an Italian message built from a system error number: loadAttachment hands it back through
 * `error`, and viewAttachment shows it through the context's messages.
 */
#include "desk/core/review/Attachments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include "desk/core/context/DeskContext.h"
#include "desk/core/context/FileHandOver.h"
#include "desk/core/context/SystemErrorText.h"

namespace pelorin {

QString attachmentKind(const QString& fileName) {
  // Only the file's own name is looked at, so a dot in a folder name is never taken for the
  // extension: "report.v2.pdf" gives "PDF", and "README" gives nothing.
  const QString name = QFileInfo(fileName).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return {};
  const QString ext = name.mid(dot).toUpper();
  if (ext == QLatin1String(".DOC")) return QStringLiteral("DOC");
  if (ext == QLatin1String(".PDF")) return QStringLiteral("PDF");
  return {};
}

AttachResult loadAttachment(const QString& fileName, Attachment& into, QString* error) {
  const QString kind = attachmentKind(fileName);
  if (kind.isEmpty()) return AttachResult::Ignored;
  QFile f(fileName);
  // errno is cleared before the open and before the read so that the error picked up belongs to
  // that step and not to an earlier call.
  errno = 0;
  int why = 0;
  if (!f.open(QIODevice::ReadOnly))  // Qt refuses a folder itself, leaving errno as it was
    why = QFileInfo(fileName).isDir() ? EISDIR : lastSystemError();
  QByteArray data;
  if (why == 0) {
    errno = 0;
    data = f.readAll();
    if (f.error() != QFileDevice::NoError) why = lastSystemError();
  }
  if (why != 0) {
    if (error)
      *error = QStringLiteral("Impossibile leggere il file %1: %2")
                   .arg(QDir::toNativeSeparators(fileName), systemErrorText(why));
    return AttachResult::Failed;
  }
  // `into` is changed only here, after a whole read, so a failed load leaves the earlier
  // attachment as it was.
  into.data = data;
  into.kind = kind;
  return AttachResult::Loaded;
}

QString attachmentViewPath(const DeskContext& ctx, const QString& kind) {
  return QDir(ctx.paths.temp()).filePath(QStringLiteral("view.") + kind);
}

QString viewCopyFailureText(const AppPaths& paths, const QString& what, int error) {
  return QStringLiteral(
             "Impossibile visualizzare %1.\rLa copia da aprire non può essere scritta nella cartella del "
             "programma %2: %3.")
      .arg(what, QDir::toNativeSeparators(paths.programFolder), fileWriteErrorText(error));
}

bool viewAttachment(const DeskContext& ctx, const Attachment& attachment) {
  // An empty attachment counts as a success with nothing written or opened.
  if (!attachment.present()) return true;
  // The kind comes from the row and becomes part of a file name.
  for (QChar c : attachment.kind) {
    if (!c.isLetterOrNumber()) {
      if (ctx.messages) ctx.messages->error(QStringLiteral("Tipo di allegato non valido"));
      return false;
    }
  }
  const auto failed = [&](int error) {
    if (ctx.messages)
      ctx.messages->error(viewCopyFailureText(ctx.paths, QStringLiteral("l'allegato"), error));
    return false;
  };
  if (const int error = disk::makeFolders(ctx.paths.temp())) return failed(error);
  const QString path = attachmentViewPath(ctx, attachment.kind);
  // A copy to look at, never shown cut short; no power cut need find it.
  if (const int why = disk::saveWhole(path, attachment.data)) return failed(why);
  // The copy stays written and true is returned even when the context has no shell to open it.
  if (ctx.shell) ctx.shell->open(path);
  return true;
}

}  // namespace pelorin
