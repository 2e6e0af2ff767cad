#pragma once
// An archive's kept copies: copies of it kept beside it under a dated second name
// (ArchiveKeptNames.h), together with the files SQLite keeps beside it (-journal, -wal,
// -shm): a journal belongs to the file it was written for, and played into another file
// it would mix the two. A kept name is recorded in the archive's note (ArchiveStranded.h)
// before it is made, so that a power cut while it is made leaves nothing the next start
// takes for a kept copy.
//
// Removed here: a copy that could not be made whole (its own files), and the oldest
// kept copies a prune lets go, with their side files, never the one this run kept.

#include <QDateTime>
#include <QLatin1String>
#include <QString>

#include "desk/core/archive/ArchiveKeptNames.h"

namespace pelorin {

// For an archive that stays in use: a synced copy of it and of its side files, never a
// second name of the same file. The kept name; empty, with `why` (Italian, the cause
// without advice: the caller says what to do), when no copy could be made, and then
// nothing of it is left.
QString copyArchive(const QString& archiveFile, QLatin1String label, const QDateTime& now, QString& why);

// A copy kept earlier under `label` that holds the same bytes as the archive, its side
// files included (the same damage found again); empty when there is none.
QString identicalKeptCopy(const QString& archiveFile, QLatin1String label);

// A kept name as its stamp orders it: the stamp (yyyyMMddhhmmss), then the number within
// the second (1 for the first).
struct KeptStamp {
  QString name;
  QString stamp;
  int number = 1;
};

// The one rule of every kept copy (an archive beside the archive file, a server's rows
// zipped in the backup folder): only the newest `keep` of `kept` stay, by stamp and number;
// `spare`, the name this run kept, stays whatever its stamp (a clock set back gives it an
// older stamp than copies kept while the clock was ahead). The names to let go, oldest first.
QStringList keptPastTheLimit(QList<KeptStamp> kept, int keep, const QString& spare);

// Only the newest `keep` copies under `label` stay, by that rule, with their side files.
void pruneKeptCopies(const QString& archiveFile, QLatin1String label, int keep, const QString& spare);

}  // namespace pelorin
