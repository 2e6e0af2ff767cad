#pragma once
// The PostgreSQL server a benchmark run by hand works on: the one the tests of this
// build folder use when it runs (scripts/test-archive-server.sh wrote its service file),
// else one started here and stopped at the end, as ctest's fixture does. The bench's
// CMakeLists gives PELORIN_SOURCE_DIR and PELORIN_BUILD_DIR.
//
//   pelorin::test::BenchServer server;
//   if (!server.ok()) { ... server.error() ... }
//   pelorin::test::TestArchive archive(pelorin::ArchiveKind::Server);

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace pelorin::test {

class BenchServer {
 public:
  BenchServer() {
    if (QFile::exists(QStringLiteral(PELORIN_BUILD_DIR "/test-archive-server.conf"))) return;
    started_ = run(QStringLiteral("start"));
  }
  ~BenchServer() {
    if (started_) run(QStringLiteral("stop"));
  }
  BenchServer(const BenchServer&) = delete;
  BenchServer& operator=(const BenchServer&) = delete;

  bool ok() const { return error_.isEmpty(); }
  const QString& error() const { return error_; }

 private:
  bool run(const QString& action) {
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("bash"),
                 {QStringLiteral(PELORIN_SOURCE_DIR "/scripts/test-archive-server.sh"), action,
                  QStringLiteral(PELORIN_BUILD_DIR)});
    if (script.waitForFinished(180000) && script.exitStatus() == QProcess::NormalExit &&
        script.exitCode() == 0)
      return true;
    error_ = QStringLiteral("server di prova non avviato: ") + QString::fromLocal8Bit(script.readAll());
    return false;
  }

  bool started_ = false;
  QString error_;
};

}  // namespace pelorin::test
