#pragma once
// The install tool PelorinMakeArchive run as the office's administrator runs it, in an
// Italian office's environment (libpq then speaks Italian too), every run checked for what
// the administrator must never read: a line of Qt's, or of the server's or libpq's own
// words (a warning, a notice, an error) anywhere but on the line labelled "Dettaglio: ".
// The including test target defines MAKE_ARCHIVE_PROGRAM, the tool's path.
//
//   const ToolRun run = runInstallTool({"--servizio", "archivio", server.comuniList()});
//   EXPECT_EQ(run.exit, 0) << run.err.toStdString();

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace pelorin::test {

struct ToolRun {
  int exit = -1;
  QString out, err;
};

// The first line of `output` that breaks the rule; none.
inline QString rawToolLine(const QString& output) {
  static const QRegularExpression raw(QStringLiteral(
      "QPSQL|QSql|Unable to|ERROR|FATAL|PANIC|WARNING|NOTICE|ATTENZIONE:|password file|RIGA \\d|\\^"));
  for (const QString& line : output.split(u'\n'))
    if (!line.startsWith(QLatin1String("Dettaglio: ")) && line.contains(raw)) return line;
  return {};
}

// Started with `arguments`; `program` for another copy of the tool than the build's.
inline void startInstallTool(QProcess& p, const QStringList& arguments,
                             const QString& program = QStringLiteral(MAKE_ARCHIVE_PROGRAM)) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LANG", "it_IT.UTF-8");
  env.insert("LC_ALL", "it_IT.UTF-8");
  p.setProcessEnvironment(env);
  p.start(program, arguments);
}

inline ToolRun installToolEnded(QProcess& p) {
  p.waitForFinished(120000);
  ToolRun run;
  run.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  run.out = QString::fromUtf8(p.readAllStandardOutput());
  run.err = QString::fromUtf8(p.readAllStandardError());
  EXPECT_EQ(rawToolLine(run.out + run.err), "") << (run.out + run.err).toStdString();
  return run;
}

inline ToolRun runInstallTool(const QStringList& arguments,
                              const QString& program = QStringLiteral(MAKE_ARCHIVE_PROGRAM)) {
  QProcess p;
  startInstallTool(p, arguments, program);
  return installToolEnded(p);
}

}  // namespace pelorin::test
