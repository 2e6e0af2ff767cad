#pragma once
// SQLite syncs the data folder itself when a commit deletes its journal (synchronous
// EXTRA): the last step of a commit, taken after its commit point. Here that sync goes
// through the disk layer (DiskSync.h) instead, so that a file system that cannot sync a
// folder at all is excused as it is for every other file, and a test fails the step as
// it fails any other. When it fails SQLite gives SQLITE_IOERR_DIR_FSYNC: the commit is
// done, but the disk did not confirm it (ArchiveTransaction.h).

#include <QSqlDatabase>
#include <QSqlError>

namespace pelorin {

// Every SQLite connection opened from now on deletes its files through a wrapper of the
// system's own file layer that differs from it only in that sync. Once, before the first
// connection; true when in place.
bool routeArchiveFolderSyncs();

// The system's error (errno) of the last such sync that failed on this thread; EIO when
// none did.
int lastArchiveFolderSyncError();

// Every connection that writes the archive syncs the folder too when a commit deletes
// its journal (synchronous EXTRA, the sync taken by the disk layer as above):
// a commit that returned survives a power cut. On a file system that cannot sync a
// folder the level is FULL, and the log says why. Gives SQLite's error when the level
// could not be set (the pragma reads the schema: a file locked past the wait, or
// damaged); no error when done.
QSqlError makeCommitsDurable(const QSqlDatabase& db);

}  // namespace pelorin
