#pragma once
// The outside world the desk program starts things in: the shell's "open" for files,
// folders and web pages, and programs run to their end.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>

namespace pelorin {

// How a program run to its end ended.
struct ProgramEnd {
  enum class Kind { Exited, NotStarted, Crashed, TimedOut, Unknown };
  Kind kind = Kind::Unknown;
  int exitCode = -1;
  QByteArray standardError;  // what it wrote there; the last part of it when long
};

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
  // As run(), and tells how the program ended and what it wrote on its standard error;
  // a shell that cannot tell more gives run()'s exit code alone.
  virtual ProgramEnd runToEnd(const QString& program, const QStringList& arguments,
                              const QString& workingFolder, std::chrono::milliseconds timeLimit) {
    ProgramEnd end;
    end.exitCode = run(program, arguments, workingFolder, timeLimit);
    end.kind = end.exitCode < 0 ? ProgramEnd::Kind::Unknown : ProgramEnd::Kind::Exited;
    return end;
  }
};

}  // namespace pelorin
