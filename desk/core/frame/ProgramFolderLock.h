#pragma once
// One desk per program folder. The lock is taken at start, before the settings or the
// archive are read, and held for the whole run: two desks on one folder overwrite each
// other's settings and remove each other's unpacked supplies. The folder is known by
// its canonical path, so one reached through a link is the same folder.
//
// The lock file holds what Qt's QLockFile writes (process, program, computer), which
// desks of earlier releases read, followed by a line naming the folder it was taken
// for: a copy of the folder carries the lock of a desk that does not hold the copy.

#include <QString>

#include <memory>

#include "desk/core/context/Outcome.h"

class QLockFile;

namespace pelorin {

class Messages;

class ProgramFolderLock {
 public:
  explicit ProgramFolderLock(const QString& programFolder);
  ~ProgramFolderLock();
  ProgramFolderLock(const ProgramFolderLock&) = delete;
  ProgramFolderLock& operator=(const ProgramFolderLock&) = delete;

  enum class Result { Taken, HeldElsewhere, NotWritable, Damaged };
  // Takes the lock. A lock that names no running desk of this folder is taken over:
  // one left by a process that has ended on this computer, one taken for another
  // folder, one whose holder cannot be read (after a short wait: a desk that is
  // starting may be writing it). One held by a running desk of this folder, or left on
  // another computer (whose processes cannot be seen from here), refuses; so does one
  // that cannot be read and cannot be replaced (Damaged). `message` then says why.
  // A folder that cannot be written gives NotWritable, whatever lock it holds.
  Result take(QString& message);
  // The lock is held by this desk.
  bool held() const;

  // The first of the program's own folders and files that this user cannot write,
  // or empty when all can be written.
  QString unwritablePlace() const;

  const QString& folder() const { return folder_; }
  static QString lockFileName() { return QStringLiteral("PELORIN.lock"); }

 private:
  QString lockPath() const;
  // Removes a lock no running desk holds; false when it cannot be removed.
  bool removeLeftLock() const;
  // Adds the folder's line to the lock just taken.
  void noteFolder() const;

  QString folder_;  // canonical when it exists
  std::unique_ptr<QLockFile> lock_;
};

// The start's first step. False when the folder cannot be had (another desk holds it,
// or its lock is damaged): the user has been told and the program must end at once,
// writing nothing. A folder that cannot be written is told once and the run goes on.
bool lockProgramFolder(ProgramFolderLock& lock, Messages& messages);

// Tells once, as a warning, the first of the program's own folders and files this user
// cannot write (the folder itself when `lockNotMade`); nothing when all can be written.
// Also where the folder is shared by several desks and not locked.
void tellUnwritableFolder(const ProgramFolderLock& lock, Messages& messages, bool lockNotMade = false);

}  // namespace pelorin
