#pragma once
// The shell of the desktop: files, folders and addresses open in their associated
// program; programs run with an argument list (never through a command line).

#include "desk/core/context/Shell.h"

namespace pelorin {

class DesktopShell : public Shell {
 public:
  bool open(const QString& pathOrUrl) override;
  int run(const QString& program, const QStringList& arguments, const QString& workingFolder,
          std::chrono::milliseconds timeLimit) override;
  ProgramEnd runToEnd(const QString& program, const QStringList& arguments, const QString& workingFolder,
                      std::chrono::milliseconds timeLimit) override;
};

}  // namespace pelorin
