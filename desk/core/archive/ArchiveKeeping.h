#pragma once
// An archive's kept names: copies of it kept beside it under a dated second name,
// together with the files SQLite keeps beside it (-journal, -wal, -shm): a journal
// belongs to the file it was written for, and played into another file it would mix
// the two.
//
// Kept names read <base>-<label>-<yyyyMMddhhmmss>.db, then -02, -03... within one
// second; the stamp is the program's clock, which each caller hands in. A name is free
// only when its side files' names are free too: an orphan journal beside a kept name
// would be played into it. A kept name is recorded in the archive's note
// (ArchiveStranded.h) before it is made, so that a power cut while it is made leaves
// nothing the next start takes for a kept copy.
//
// Removed here: a copy that could not be made whole (its own files), and the oldest
// kept copies a prune lets go, with their side files, never the one this run kept.

#include <QDateTime>
#include <QDir>
#include <QLatin1String>
#include <QString>
#include <QStringList>

namespace pelorin {

// The labels of kept names: the archive a restore replaced, the damaged archive a
// repair or the start kept.
inline constexpr QLatin1String kReplacedLabel{"sostituito"};
inline constexpr QLatin1String kDamagedLabel{"danneggiato"};

// The suffixes of the files SQLite keeps beside an archive.
const QStringList& archiveSideSuffixes();

// The clerk's one sentence for a kept copy: "L'archivio <label> è stato conservato come
// <full path>."
QString keptAsText(QLatin1String label, const QString& kept);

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

// The kept names of one archive for one label and second, in the order they are tried:
// after the highest number any file of that second holds, a leftover side file
// included, so that a newer name never sorts before an older one.
class KeptNames {
 public:
  KeptNames(const QString& archiveFile, QLatin1String label, const QDateTime& now);
  // The next name whose side files' names are free too; empty when none is left.
  QString next();
  // Why no name was left, in the clerk's words.
  QString noneLeftText() const;

 private:
  QString archive_;
  QDir dir_;
  QString stem_;
  int next_ = 1;
};

// Whether `name` (a file name in the archive's folder) is one of the archive's kept
// names, for any label, and not one of their side files.
bool isKeptName(const QString& archiveFile, const QString& name);

// Whether two names hold the same file; a missing one holds nothing like the other.
bool holdSameFile(const QString& a, const QString& b);
// Whether two names hold the same file, or files of the same bytes.
bool holdSameBytes(const QString& a, const QString& b);

}  // namespace pelorin
