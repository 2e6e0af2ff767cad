#include "desk/gui/DesktopShell.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QUrl>

namespace pelorin {

namespace {

// Enough for any reason a program gives; a program that writes without end keeps its last words.
constexpr qsizetype kKeptErrorBytes = 64 * 1024;

// Runs the program to its end, the windows painting meanwhile; its standard error is
// kept when `keepErrors`, else it goes where the desk's own goes.
ProgramEnd execute(const QString& program, const QStringList& arguments, const QString& workingFolder,
                   std::chrono::milliseconds timeLimit, bool keepErrors) {
  ProgramEnd end;
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setWorkingDirectory(workingFolder);
  process.setProcessChannelMode(keepErrors ? QProcess::ForwardedOutputChannel : QProcess::ForwardedChannels);
  const auto keep = [&] {
    end.standardError += process.readAllStandardError();
    if (end.standardError.size() > kKeptErrorBytes)
      end.standardError = end.standardError.right(kKeptErrorBytes);
  };
  if (keepErrors) QObject::connect(&process, &QProcess::readyReadStandardError, keep);
  process.start();
  if (!process.waitForStarted(-1)) {
    end.kind = ProgramEnd::Kind::NotStarted;
    return end;
  }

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
    end.kind = ProgramEnd::Kind::TimedOut;
  } else {
    end.kind =
        process.exitStatus() == QProcess::NormalExit ? ProgramEnd::Kind::Exited : ProgramEnd::Kind::Crashed;
  }
  if (keepErrors) keep();
  if (end.kind == ProgramEnd::Kind::Exited) end.exitCode = process.exitCode();
  return end;
}

}  // namespace

bool DesktopShell::open(const QString& pathOrUrl) {
  // A path that exists is a file, even when it looks like an address.
  const QUrl url = QFileInfo::exists(pathOrUrl) ? QUrl::fromLocalFile(QFileInfo(pathOrUrl).absoluteFilePath())
                                                : QUrl::fromUserInput(pathOrUrl);
  return QDesktopServices::openUrl(url);
}

int DesktopShell::run(const QString& program, const QStringList& arguments, const QString& workingFolder,
                      std::chrono::milliseconds timeLimit) {
  return execute(program, arguments, workingFolder, timeLimit, false).exitCode;
}

ProgramEnd DesktopShell::runToEnd(const QString& program, const QStringList& arguments,
                                  const QString& workingFolder, std::chrono::milliseconds timeLimit) {
  return execute(program, arguments, workingFolder, timeLimit, true);
}

}  // namespace pelorin
