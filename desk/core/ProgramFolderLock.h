#pragma once
// One desk per program folder. The lock is taken at start, before the settings or the
// archive are read, and held for the whole run: two desks on one folder overwrite each
// other's settings and remove each other's unpacked supplies. The folder is known by
// its canonical path, so one reached through a link is the same folder.

#include <QString>

#include <memory>

#include "desk/core/Outcome.h"

class QLockFile;

namespace pelorin {

class Messages;

class ProgramFolderLock {
 public:
  explicit ProgramFolderLock(const QString& programFolder);
  ~ProgramFolderLock();
  ProgramFolderLock(const ProgramFolderLock&) = delete;
  ProgramFolderLock& operator=(const ProgramFolderLock&) = delete;

  enum class Result { Taken, HeldElsewhere, NotWritable };
  // Takes the lock; one left by a process that has ended on this computer is taken
  // over. One held by a running desk, or left on another computer (whose processes
  // cannot be seen from here), refuses: `message` then says where it is open.
  Result take(QString& message);

  // The first of the program's own folders and files that this user cannot write,
  // or empty when all can be written.
  QString unwritablePlace() const;

  const QString& folder() const { return folder_; }
  static QString lockFileName() { return QStringLiteral("PELORIN.lock"); }

 private:
  QString folder_;  // canonical when it exists
  std::unique_ptr<QLockFile> lock_;
};

// The start's first step. False when another desk holds the folder: the user has been
// told and the program must end at once, writing nothing. A folder that cannot be
// written is told once and the run goes on.
bool lockProgramFolder(ProgramFolderLock& lock, Messages& messages);

}  // namespace pelorin
