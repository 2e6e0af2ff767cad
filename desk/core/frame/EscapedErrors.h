#pragma once
// An error that escapes every handler of the window loop (an exception nobody caught):
// the clerk reads in plain words that the last operation may not have ended and what to
// do, and the error's own text, English as the library wrote it, goes to pelorin.log.
// The program goes on.

#include <QString>

#include <functional>

#include "desk/core/context/Messages.h"

namespace pelorin {

class EscapedErrors {
 public:
  EscapedErrors(Messages& messages, QString logFile) : messages_(messages), logFile_(std::move(logFile)) {}

  // Runs `work` and gives its result; an exception that escapes it is told and gives false.
  bool run(const std::function<bool()>& work);

 private:
  static QString text(bool outOfMemory);
  void tell(const QString& what, bool outOfMemory);

  Messages& messages_;
  QString logFile_;
};

}  // namespace pelorin
