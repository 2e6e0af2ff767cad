#pragma once
// An archive kept under a second name beside it, together with the files SQLite keeps
// beside it (-journal, -wal, -shm): a journal belongs to the file it was written for,
// and played into another file it would mix the two.
//
// Kept names read <base>-<label>-<yyyyMMddhhmmss>.db, then -02, -03... within one
// second; the stamp is the program's clock, which each caller hands in. A name is free
// only when its side files' names are free too: an orphan journal beside a kept name
// would be played into it. Nothing here removes a file it did not make, save: the
// oldest kept copies a prune lets go, never the one this run kept; side files left
// without their archive, before a new one takes its name; and, at a start, the kept
// name and the note of a replace cut short, once its side files are back.

#include <QDateTime>
#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <functional>

namespace pelorin {

// The labels of kept names: the archive a restore replaced, the damaged archive a
// repair or the start kept.
inline constexpr QLatin1String kReplacedLabel{"sostituito"};
inline constexpr QLatin1String kDamagedLabel{"danneggiato"};

// The suffixes of the files SQLite keeps beside an archive.
const QStringList& archiveSideSuffixes();

// The program's clock ("now"); the system's when empty.
using ProgramClock = std::function<QDateTime()>;
QDateTime nowBy(const ProgramClock& clock);

// The clerk's one sentence for a kept copy: "L'archivio <label> è stato conservato come
// <full path>."
QString keptAsText(QLatin1String label, const QString& kept);

// For an archive that stays in use: a synced copy of it and of its side files, never a
// second name of the same file. The kept name; empty, with `why` (Italian), when no copy
// could be made, and then nothing of it is left.
QString copyArchive(const QString& archiveFile, QLatin1String label, const QDateTime& now, QString& why);

// A copy kept earlier under `label` that holds the same bytes as the archive, its side
// files included (the same damage found again); empty when there is none.
QString identicalKeptCopy(const QString& archiveFile, QLatin1String label);

// Only the newest `keep` copies under `label` stay, by the stamp in their names, with
// their side files; `spare`, the name this run kept, stays whatever its stamp (a clock
// set back gives it an older stamp than copies kept while the clock was ahead).
void pruneKeptCopies(const QString& archiveFile, QLatin1String label, int keep, const QString& spare);

// For an archive whose name another file is about to take: the archive keeps a second
// name, its side files go beside that name, then the other file takes the archive's
// name in one step. Where there is no archive yet, nothing is kept, and side files
// left without it are removed before the other file takes the name.
//
// Before any side file moves, a note beside the archive (<archive>.spostati, a name
// SQLite never takes) names the kept name, whether it is a link or a copy, and the side
// files about to move; it goes once the replace is done or everything went back. Only
// such a note lets the next start put side files back: a kept copy alone, whatever it
// holds, is never taken for a stranded replace.
class ArchiveReplacement {
 public:
  ArchiveReplacement(QString archiveFile, QLatin1String label, const QDateTime& now);

  // The archive takes its second name: a hard link where the disk allows links, else a
  // synced copy; nothing to do where there is no archive (kept() stays empty). False,
  // with why(), when it could not; nothing is changed then.
  bool keep();

  enum class Result {
    // `fresh` holds the archive's name, on the disk.
    Replaced,
    // The archive and its side files are where they were and the kept name is gone
    // (also when the note could not be written: then nothing moved). When the folder
    // could not be synced after they went back, why() says so too: a power cut could
    // then find the side files beside the kept name again, with the note, and the next
    // start puts them back (putBackStrandedSideFiles).
    Unchanged,
    // `fresh` holds the archive's name and is in use, and the archive it replaced is
    // kept, but the folder could not be synced: after a power cut the replaced archive
    // could be back under the name.
    NotRecorded,
    // The replace failed and side files moved beside the kept name could not go back:
    // the archive's name holds a file that is not whole without them. The archive is
    // stranded for the rest of the run (archiveStranded(); strandedText() tells it),
    // and the note stays for the next start.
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
  Result putBack();
  bool clearOrphans();
  bool writeNote(const QStringList& sides);
  void dropNote();

  QString archive_;
  QLatin1String label_;
  QDateTime now_;
  QString kept_;
  bool linked_ = false;  // the kept name is a link of the archive, not a copy
  bool noted_ = false;   // the note is on the disk
  QStringList moved_;    // side suffixes moved beside the kept name
  QString why_;
};

// An archive stranded in this run: nothing opens it again before the program ends.
bool archiveStranded(const QString& archiveFile);
// What the clerk reads about it: which side files lie where, that the archive is not
// whole without them, and what to do (close the program, call for help). Empty when
// the archive is not stranded.
QString strandedText(const QString& archiveFile);

// At start, before the archive is opened, where a replace left its note (it could not
// put the side files back, or a power cut came in the middle of it): the side files it
// names go back beside the archive where the archive lacks them and the kept name still
// holds the archive itself (the same file; the same bytes where it is a copy); that
// kept name then goes, as does the note. A note whose kept name no longer holds the
// archive (the replace was done) just goes. Without a note nothing is touched. `done`
// receives a line for the log per file put back. False when some could not go back,
// or the note could not be read: the archive is then stranded for this run too.
bool putBackStrandedSideFiles(const QString& archiveFile, QStringList& done);

}  // namespace pelorin
