#pragma once
// The outside world the desk program starts things in: the shell's "open" for files,
// folders and web pages, and programs run to their end.

#include <QString>
#include <QStringList>

namespace pelorin {

class Shell {
 public:
  virtual ~Shell() = default;
  // Opens a local file or folder (a path) or a URL with its associated program.
  virtual bool open(const QString& pathOrUrl) = 0;
  // Runs `program` with `arguments` (never through a shell) in `workingFolder`, waits for
  // its end without a time limit; returns its exit code, or -1 when it could not start.
  virtual int run(const QString& program, const QStringList& arguments,
                  const QString& workingFolder) = 0;
};

}  // namespace pelorin
