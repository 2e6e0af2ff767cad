/*
 * Finds the help page for a context in the program folder's help folder and opens it, or opens a
 * web address, through the desktop shell. Each failure reaches the clerk as an error box.
 */
#include "desk/core/frame/HelpPages.h"

#include <QFile>

#include "common/FileNames.h"
#include "desk/core/context/AppPaths.h"
#include "desk/core/context/DeskContext.h"

namespace pelorin {

QString helpPage(const AppPaths& paths, int context) {
  // Only kHelpNormativa has a page of its own; every other context number, kHelpGeneral included,
  // gets guida.html.
  const QString name =
      context == kHelpNormativa ? QStringLiteral("normativa.html") : QStringLiteral("guida.html");
  const QString folder = paths.file(QStringLiteral("help"));
  if (const auto found = common::findNoCase(QFile::encodeName(folder).toStdString(), name.toStdString()))
    return QFile::decodeName(QByteArray::fromStdString(found->string()));
  // When findNoCase finds nothing, the expected path is still returned, so openHelp names it in
  // its not-found message.
  return folder + u'/' + name;
}

void openHelp(DeskContext& ctx, int context) {
  const QString page = helpPage(ctx.paths, context);
  if (!QFile::exists(page)) {
    ctx.messages->error(QStringLiteral("Guida del programma non trovata:\r%1").arg(page));
    return;
  }
  if (!ctx.shell->open(page))
    ctx.messages->error(QStringLiteral("Impossibile aprire la guida del programma:\r%1").arg(page));
}

void openWebPage(DeskContext& ctx, const QString& address) {
  if (!ctx.shell->open(address))
    ctx.messages->error(QStringLiteral("Impossibile aprire la pagina %1").arg(address));
}

}  // namespace pelorin
