#include "desk/gui/DesktopShell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace pelorin {

bool DesktopShell::open(const QString& pathOrUrl) {
  // A path that exists is a file, even when it looks like an address.
  const QUrl url = QFileInfo::exists(pathOrUrl) ? QUrl::fromLocalFile(QFileInfo(pathOrUrl).absoluteFilePath())
                                                : QUrl::fromUserInput(pathOrUrl);
  return QDesktopServices::openUrl(url);
}

int DesktopShell::run(const QString& program, const QStringList& arguments, const QString& workingFolder) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setWorkingDirectory(workingFolder);
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start();
  if (!process.waitForStarted(-1)) return -1;
  process.waitForFinished(-1);
  if (process.exitStatus() != QProcess::NormalExit) return -1;
  return process.exitCode();
}

}  // namespace pelorin
