#include "desk/gui/DesktopShell.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QUrl>

namespace pelorin {

bool DesktopShell::open(const QString& pathOrUrl) {
  // A path that exists is a file, even when it looks like an address.
  const QUrl url = QFileInfo::exists(pathOrUrl) ? QUrl::fromLocalFile(QFileInfo(pathOrUrl).absoluteFilePath())
                                                : QUrl::fromUserInput(pathOrUrl);
  return QDesktopServices::openUrl(url);
}

int DesktopShell::run(const QString& program, const QStringList& arguments, const QString& workingFolder,
                      std::chrono::milliseconds timeLimit) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setWorkingDirectory(workingFolder);
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start();
  if (!process.waitForStarted(-1)) return -1;

  // A loop of its own keeps the windows painting; the user's input waits for its end,
  // so nothing that started the program runs again meanwhile.
  QEventLoop loop;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  if (process.state() == QProcess::Running) {
    limit.start(timeLimit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished(-1);
    return -1;
  }
  if (process.exitStatus() != QProcess::NormalExit) return -1;
  return process.exitCode();
}

}  // namespace pelorin
