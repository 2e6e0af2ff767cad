#pragma once
// The note that records a kept name of an archive before it is made, the one put-back
// that follows it, and the archives stranded in this run.
//
// While a kept name is made (ArchiveKeeping.h) and while a replace of the archive is
// under way (ArchiveReplacement.h), a note lies beside the archive (<archive>.spostati,
// a name SQLite never takes). It names the kept name and whether it is a link of the
// archive or a copy; once the kept name is whole and the replace begins, it says so and
// names the side files about to move beside the kept name. Each version is written
// whole and its folder synced before the step it records, and the note goes once what
// it records is done or undone on the disk. Following it (putBackSideFiles):
// - a kept name still being made is not a kept copy and never will be: a link of the
//   archive goes, a copy (maybe cut short) goes with the side files copied beside it,
//   but only while the archive itself is there;
// - a replace that did not take place (the kept name still holds the archive itself, or
//   the same bytes where it is a copy): the side files it names go back beside the
//   archive where the archive lacks them, the folder records them there, then the kept
//   name goes;
// - a replace that took place: the kept name stays, the copy of the archive it replaced.
// These, and the note, are all that is removed here: without a note nothing is touched,
// and a kept copy alone, whatever it holds, is never taken for a replace cut short.
//
// Side files that cannot go back leave the archive stranded: not whole without them,
// it is opened by nothing for the rest of the run (Archive::open refuses it, and every
// job on its files through ArchiveOffline), and the note stays for the next start.

#include <QString>
#include <QStringList>

namespace pelorin {

struct KeepingNote {
  QString kept;            // the kept name, a file name in the archive's folder
  bool linked = false;     // a link of the archive, not a copy
  bool replacing = false;  // the kept name is whole and the replace has begun
  QStringList sides;       // the side suffixes moved, or about to move, beside the kept name
};

// The note's file beside `archiveFile`.
QString keepingNoteFile(const QString& archiveFile);
// `note` written beside `archiveFile`, whole, and its folder synced: 0, or the
// system's error (the note may then be on the disk or not).
int writeKeepingNote(const QString& archiveFile, const KeepingNote& note);
// The note goes, without a sync: brought back by a power cut, it finds its work done.
void dropKeepingNote(const QString& archiveFile);

// What following a note did.
struct PutBack {
  // False when the archive is stranded: side files could not go back (or the note could
  // not be read); the kept name and the note stay.
  bool whole = true;
  // The sync that should record the side files back beside the archive failed (the
  // system's error): they are back by name, but the kept name and the note stay, and
  // the next start finishes the job.
  int unconfirmed = 0;
  // A line for the log per file put back or taken back.
  QStringList done;
};

// Follows `note` (see above): the one put-back, for a replace that failed in this run
// and for the start. `cause`: why the replace failed, for the words of an archive left
// stranded (empty at start).
PutBack putBackSideFiles(const QString& archiveFile, const KeepingNote& note,
                         const QString& cause = QString());

// At start, before the archive is opened: follows the note left beside `archiveFile`,
// if any. An archive stranded in this run is left as it is, and not whole.
PutBack putBackLeftover(const QString& archiveFile);
// Before a new note is written: a note left beside `archiveFile` in this run is
// followed first. Empty when none is left; otherwise why it stays (Italian).
QString settleLeftoverNote(const QString& archiveFile);

// Whether the archive is stranded in this run: nothing opens it again before the
// program ends.
bool archiveStranded(const QString& archiveFile);
// What the clerk reads about it, under the heading of what was refused or failed: what
// happened (which side files lie where, that the archive is not whole without them),
// then what to do, once. Empty when the archive is not stranded.
QString strandedText(const QString& archiveFile);

}  // namespace pelorin
