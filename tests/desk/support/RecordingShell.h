#pragma once
// The shell for tests: records what would be opened and run; a run can be played
// by a callback (e.g. to write the file the real program would write).

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "desk/core/context/Shell.h"

namespace pelorin::test {

class RecordingShell : public Shell {
 public:
  struct Run {
    QString program;
    QStringList arguments;
    QString workingFolder;
    std::chrono::milliseconds timeLimit;
  };
  using RunHandler = std::function<int(const Run&)>;

  bool open(const QString& pathOrUrl) override;
  int run(const QString& program, const QStringList& arguments, const QString& workingFolder,
          std::chrono::milliseconds timeLimit) override;

  QStringList opened;
  QList<Run> runs;
  bool openResult = true;  // what open() answers
  int exitCode = 0;        // what run() answers when no handler is set
  RunHandler onRun;
};

}  // namespace pelorin::test
