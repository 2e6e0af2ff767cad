#pragma once
// A finished file taking the name the clerk will find it by, in place of an earlier
// file of that name: as replaceFile does (bytes synced, renamed, folder synced), but
// the earlier file keeps a second name (<name>.precedente, or the next free
// <name>.precedente-N up to 100) until the new name is on the disk, and takes its name
// back when a step fails. A failing disk so never costs the earlier file, nor leaves a
// new one under the name that a power cut could take. Where the second name would pass
// the disk's limit on a name's length, it is made of the name cut short so that it fits.

#include <QString>

#include "desk/core/context/DiskSync.h"
#include "desk/core/context/SystemErrorText.h"

namespace pelorin::disk {

struct HandOver {
  int error = 0;              // 0 when done, otherwise the system's error
  Step failed = Step::File;   // the step that failed: File, Link, Rename or Folder
  bool hadEarlier = false;    // a file held the name before
  QString earlierKeptAs;      // where the earlier file stayed when it could not take its name back
  bool noSecondName = false;  // every second name of the earlier file holds a copy kept before

  explicit operator bool() const { return error == 0; }
};

// `from` becomes `to`. On failure `from` is gone and `to` holds what it held before,
// unless the earlier file could not take its name back: it is then under earlierKeptAs,
// and `to` holds the new file or nothing. A folder named `to` is never moved: EISDIR.
HandOver handOver(const QString& from, const QString& to);

// The clerk's message for a failed hand-over to `to`: the file not saved with its
// cause, then where the earlier file is and how to get it back. `where` says who chose
// the place (see fileWriteErrorText).
QString handOverFailureText(const HandOver& failed, const QString& to,
                            WrittenTo where = WrittenTo::ProgramFolder);
// The same message for a file that failed before its hand-over began, `cause` already
// in words: an earlier file of that name, untouched, is said to be as it was.
QString notSavedText(const QString& to, const QString& cause);

// A small file written whole or not at all under `path`: written beside it, its bytes
// synced, then renamed over the earlier file. 0 when done, otherwise the system's
// error; nothing is left beside it then. The folder is not synced: the caller does so
// where the name must survive a power cut.
int saveWhole(const QString& path, const QByteArray& bytes);

}  // namespace pelorin::disk
