#pragma once
// An archive kept under a second name beside it, together with the files SQLite keeps
// beside it (-journal, -wal, -shm): a journal belongs to the file it was written for,
// and played into another file it would mix the two.
//
// Kept names read <base>-<label>-<yyyyMMddhhmmss>.db, then -02, -03... within one
// second, so that they sort by age. A name is free only when its side files' names are
// free too: an orphan journal beside a kept name would be played into it. Nothing here
// removes a file it did not make.

#include <QString>
#include <QStringList>

namespace pelorin {

// The suffixes of the files SQLite keeps beside an archive.
const QStringList& archiveSideSuffixes();

// For an archive that stays in use: a synced copy of it and of its side files, never a
// second name of the same file. The kept name; empty, with `why` (Italian), when no copy
// could be made, and then nothing of it is left.
QString copyArchive(const QString& archiveFile, const QString& label, const QString& stamp, QString& why);

// For an archive whose name another file is about to take: the archive keeps a second
// name, its side files go beside that name, then the other file takes the archive's
// name in one step.
class ArchiveReplacement {
 public:
  ArchiveReplacement(QString archiveFile, QString label, QString stamp);

  // The archive takes its second name: a hard link where the disk allows links, else a
  // synced copy. False, with why(), when it could not; nothing is changed then.
  bool keep();

  enum class Result {
    Replaced,     // `fresh` holds the archive's name, on the disk
    Unchanged,    // the archive and its side files are where they were, the kept name gone
    NotRecorded,  // `fresh` holds the archive's name, but its folder could not be synced
    Stranded,     // the replace failed and what was moved could not all be put back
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

  QString archive_;
  QString label_;
  QString stamp_;
  QString kept_;
  QStringList moved_;  // side suffixes moved beside the kept name
  QString why_;
};

}  // namespace pelorin
