#pragma once
// SQLite syncs the data folder itself when a commit deletes its journal (synchronous
// EXTRA): the last step of a commit, taken after its commit point. Here that sync goes
// through the disk layer (DiskSync.h) instead, so that a file system that cannot sync a
// folder at all is excused as it is for every other file, and a test fails the step as
// it fails any other. When it fails SQLite gives SQLITE_IOERR_DIR_FSYNC: the commit is
// done, but the disk did not confirm it (ArchiveTransaction.h).

namespace pelorin {

// Every SQLite connection opened from now on deletes its files through a wrapper of the
// system's own file layer that differs from it only in that sync. Once, before the first
// connection; true when in place.
bool routeArchiveFolderSyncs();

// The system's error (errno) of the last such sync that failed on this thread; EIO when
// none did.
int lastArchiveFolderSyncError();

}  // namespace pelorin
