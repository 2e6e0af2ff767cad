#pragma once
// The archive looked at as a whole before its tables are opened. A file that is
// empty, that cannot be read as a database, or that lacks tables of its structure
// cannot be mended table by table: a repair would make an empty archive of it. The
// clerk is told at once, a copy of the file is kept beside it, and the way back is
// the last backup.

#include <QDateTime>
#include <QString>

#include "desk/core/archive/Archive.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>

namespace pelorin {

// What a look at an archive file as a whole found: the start's and the repair's look at
// the archive, and the restore's at each file unpacked from a backup. Each words it as its
// clerk knows the file.
struct WholeLook {
  enum class Found {
    Whole,
    Empty,          // 0 bytes
    NotRead,        // an error that is no damage (another program holding the file ...)
    NotAnArchive,   // not a database
    Damaged,        // SQLite's damage, or its page check found faults
    NoTables,       // no table at all
    MissingTables,  // some of the structure's tables are not there
  };
  Found found = Found::Whole;
  QSqlError error;      // NotRead, NotAnArchive, Damaged: SQLite's error, when one was met
  QStringList missing;  // Empty, NoTables, MissingTables: the structure's tables not there

  // What an error met on the file tells of it (its open's, or a statement's).
  static WholeLook ofError(const QSqlError& error);
  bool whole() const { return found == Found::Whole; }
};

// Looks at the archive file `file` through `db`, open on it: its size and its tables
// against the structure's, after SQLite's check of every page with `everyPage` (which
// reads the whole file: the restore's, not the start's).
WholeLook lookAtWhole(const QSqlDatabase& db, const QString& file, bool everyPage);

// What is wrong with the open archive as a whole, in Italian; empty when it is whole.
// Errors that are not damage (another program holding the file) are left to the
// tables' own open.
QString wholeArchiveProblem(Archive& archive);

// Keeps a copy of the damaged file and of its side files beside it
// (<name>-danneggiato-<time>.db, copyArchive, stamped `now`); an identical copy kept
// earlier is named instead of a new one. Empty, with `why`, when no copy could be made.
QString keepDamagedCopy(const QString& archiveFile, const QDateTime& now, QString& why);

// The newest zip in the backup folder that opens as a zip with entries; empty when
// there is none.
QString latestBackup(const QString& backupFolder);

// The refusal of a repair of such an archive: what is wrong and the way back.
QString wholeDamageRepairText(const QString& archiveFile, const QString& problem);

// The one question at start (and after a repair refused so): what is wrong, which
// copy was kept, and whether to open "Ripristino dati" now.
QString wholeDamageQuestion(const QString& archiveFile, const QString& problem, const QString& keptCopy,
                            const QString& copyError, const QString& backup);

}  // namespace pelorin
