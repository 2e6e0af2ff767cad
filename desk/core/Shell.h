#pragma once
// The outside world the desk program starts things in: the shell's "open" for files,
// folders and web pages, and programs run to their end.

#include <QString>
#include <QStringList>
#include <chrono>

namespace pelorin {

class Shell {
 public:
  virtual ~Shell() = default;
  // Opens a local file or folder (a path) or a URL with its associated program.
  virtual bool open(const QString& pathOrUrl) = 0;
  // Runs `program` with `arguments` (never through a shell) in `workingFolder` and waits
  // for its end, the windows painting meanwhile; a program still running after
  // `timeLimit` is killed. Returns its exit code, or -1 when it could not start,
  // crashed or was killed.
  virtual int run(const QString& program, const QStringList& arguments, const QString& workingFolder,
                  std::chrono::milliseconds timeLimit) = 0;
};

}  // namespace pelorin
