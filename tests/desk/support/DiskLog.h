#pragma once
// The disk layer's log (where a file system that cannot sync folders is told) sent to
// a file for one test, and nowhere once the test ends.

#include <QString>

#include "desk/core/context/DiskSync.h"
#include "support/Folders.h"

namespace pelorin::test {

class DiskLog {
 public:
  explicit DiskLog(QString file) : file_(std::move(file)) { disk::setLogFile(file_); }
  ~DiskLog() { disk::setLogFile(QString()); }
  DiskLog(const DiskLog&) = delete;
  DiskLog& operator=(const DiskLog&) = delete;

  const QString& file() const { return file_; }
  // The lines that excuse a file system from syncing its folders.
  int cannotSyncLines() const {
    return int(readAll(file_).count("non permette di confermare la registrazione dei file appena salvati"));
  }

 private:
  QString file_;
};

}  // namespace pelorin::test
