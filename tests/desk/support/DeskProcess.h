#pragma once
// A desk started as a process of its own (a child program of these tests), read
// through its standard output, ended by closing its input or killed.

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <optional>

#include <unistd.h>

namespace pelorin::test {

class DeskProcess {
 public:
  // `runAs` is a program and its arguments that start the desk as another user;
  // `environment`, when given, is the desk's in place of this process's.
  DeskProcess(const QString& program, const QStringList& arguments, const QStringList& runAs = {},
              const QProcessEnvironment& environment = {}) {
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    if (!environment.isEmpty()) process_.setProcessEnvironment(environment);
    const QStringList command = runAs + QStringList{program} + arguments;
    process_.start(command.first(), command.mid(1));
  }
  ~DeskProcess() {
    if (process_.state() != QProcess::NotRunning) kill();
  }
  DeskProcess(const DeskProcess&) = delete;
  DeskProcess& operator=(const DeskProcess&) = delete;

  // Until its output (since the last tell()) holds `line` (true) or it ends (false).
  bool says(const QByteArray& line) {
    const auto said = [&] { return output_.indexOf(line + '\n', from_) >= 0; };
    while (!said()) {
      if (process_.state() == QProcess::NotRunning || !process_.waitForReadyRead(30000)) {
        process_.waitForFinished(30000);
        output_ += process_.readAllStandardOutput();
        return said();
      }
      output_ += process_.readAllStandardOutput();
    }
    return true;
  }
  // Writes `line` to its standard input: says() looks at what it says from now on.
  void tell(const QByteArray& line) {
    from_ = output_.size();
    process_.write(line + '\n');
    process_.waitForBytesWritten(30000);
  }
  // Tells `line`, an action of ChildDesk.h, and waits for its "fatto": what it said
  // meanwhile, or nothing when it ended first.
  QString act(const QByteArray& line) {
    tell(line);
    return says("fatto") ? QString::fromUtf8(output_.mid(from_)) : QString();
  }
  // Until it says "pronto" (true) or ends (false).
  bool ready() { return says("pronto"); }
  // Closes its input and waits for its end; the exit code.
  int end() {
    process_.closeWriteChannel();
    process_.waitForFinished(30000);
    output_ += process_.readAllStandardOutput();
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }
  void kill() {
    process_.kill();
    process_.waitForFinished();
  }
  qint64 pid() const { return process_.processId(); }
  QString output() const { return QString::fromUtf8(output_); }
  // What it said since the last tell().
  QString saidSinceTold() const { return QString::fromUtf8(output_.mid(from_)); }

 private:
  QProcess process_;
  QByteArray output_;
  qsizetype from_ = 0;
};

// The program and arguments that run `program` as the user nobody, when this runs
// as root (who may write anywhere); empty when it runs as a user already. Nothing
// when that is not possible here (the reason in `why`).
inline std::optional<QStringList> asOrdinaryUser(const QString& program, QString& why) {
  if (::geteuid() != 0) return QStringList{};
  if (!QFileInfo::exists(QStringLiteral("/usr/bin/setpriv"))) {
    why = QStringLiteral("setpriv missing");
    return std::nullopt;
  }
  const QStringList runAs{QStringLiteral("/usr/bin/setpriv"), QStringLiteral("--reuid=65534"),
                          QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};
  // A build tree below a folder closed to others cannot be run as nobody.
  if (QProcess::execute(runAs.first(), runAs.mid(1) + QStringList{QStringLiteral("/usr/bin/test"),
                                                                  QStringLiteral("-x"), program}) != 0) {
    why = QStringLiteral("the test program cannot be run as nobody here");
    return std::nullopt;
  }
  return runAs;
}

// Every entry below `folder` with its size and time of change.
inline QStringList snapshot(const QString& folder) {
  QStringList entries;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo info = it.nextFileInfo();
    entries.append(QStringLiteral("%1 %2 %3")
                       .arg(info.filePath())
                       .arg(info.size())
                       .arg(info.lastModified().toMSecsSinceEpoch()));
  }
  entries.sort();
  return entries;
}

}  // namespace pelorin::test
