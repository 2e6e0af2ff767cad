#pragma once
// An archive whose name another file is about to take (a restore, a repair's rebuilt
// archive): the archive keeps a second name (ArchiveKeeping.h), its side files go beside
// that name, then the other file takes the archive's name in one step. Where there is no
// archive yet, nothing is kept, and side files left without it are removed before the
// other file takes the name.
//
// Every step is recorded first in the archive's note (ArchiveStranded.h): the kept name
// before it is made, the side files before they move. A power cut anywhere is so taken
// back at the next start: a kept name whose replace never began goes, side files moved
// for a replace that did not take place go back.
//
// Removed here: the kept name this replacement made, when its replace does not come or
// fails (once the side files are back and the disk has recorded them); side files left
// without their archive, before the other file takes its name; the note, once what it
// records is done or undone on the disk.

#include <QDateTime>
#include <QLatin1String>
#include <QString>
#include <QStringList>

#include "desk/core/archive/ArchiveStranded.h"

namespace pelorin {

class ArchiveReplacement {
 public:
  ArchiveReplacement(QString archiveFile, QLatin1String label, const QDateTime& now);

  // The archive takes its second name: a hard link where the disk allows links, else a
  // synced copy; nothing to do where there is no archive (kept() stays empty). False,
  // with why(), when it could not; nothing is left of it then.
  bool keep();

  enum class Result {
    // `fresh` holds the archive's name, on the disk.
    Replaced,
    // The archive and its side files are where they were and the kept name is gone.
    // When the disk did not confirm the side files' return, why() says so too, and the
    // kept name and the note stay: after a power cut the next start puts them back.
    Unchanged,
    // `fresh` holds the archive's name and is in use, and the archive it replaced is
    // kept, but the folder could not be synced: after a power cut the replaced archive
    // could be back under the name. The note stays: the next start finds which.
    NotRecorded,
    // The replace failed and side files moved beside the kept name could not go back:
    // the archive's name holds a file that is not whole without them. The archive is
    // stranded for the rest of the run (strandedText() tells it all, the failure's
    // cause included), and the note stays for the next start.
    Stranded,
  };
  // After keep(): the side files go beside the kept name, then `fresh` takes the
  // archive's name. why() tells what failed, with its cause.
  Result replaceBy(const QString& fresh);
  // After keep(), when the replace is not going to come: the kept name goes.
  void forget();

  const QString& kept() const { return kept_; }
  const QString& why() const { return why_; }

 private:
  int record(const QString& name, bool linked);
  Result replaceWithoutArchive(const QString& fresh);
  bool clearOrphans();
  // The replace failed at `error` (told by `what`, "%1" the archive, "%2" the cause):
  // whatever moved goes back.
  Result undo(int error, const QString& what);

  QString archive_;
  QLatin1String label_;
  QDateTime now_;
  QString kept_;
  KeepingNote note_;
  QString why_;
};

}  // namespace pelorin
