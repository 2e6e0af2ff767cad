/*
 * Registers, as SQLite's default file layer, a copy of the unix layer whose delete hands the
 * folder sync to the disk layer. It also sets each connection's synchronous level by whether that
 * folder can be synced. routeArchiveFolderSyncs must run before connections open. A failed folder
 * sync's errno is kept per thread for lastArchiveFolderSyncError.
 */
#include "desk/core/archive/ArchiveFolderSync.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cerrno>

#include "desk/core/context/DiskSync.h"

namespace pelorin {

namespace {

// Set once and never cleared, because the routed delete calls through it for every connection.
sqlite3_vfs* systemLayer = nullptr;
sqlite3_vfs routedLayer{};
thread_local int lastSyncError = 0;

// The file goes as the system's layer deletes it; its folder is synced by the disk layer.
int deleteThenSyncFolder(sqlite3_vfs*, const char* path, int syncFolder) {
  // Passing 0 keeps the unix layer from syncing the folder itself; the folder is synced below only
  // when SQLite asks for it (bit 1 of syncFolder).
  const int deleted = systemLayer->xDelete(systemLayer, path, 0);
  if (deleted != SQLITE_OK || (syncFolder & 1) == 0) return deleted;
  const int error = disk::syncFolder(QFileInfo(QFile::decodeName(path)).absolutePath());
  if (error == 0) return SQLITE_OK;
  lastSyncError = error;
  return SQLITE_IOERR_DIR_FSYNC;
}

}  // namespace

bool routeArchiveFolderSyncs() {
  static const bool routed = [] {
    systemLayer = sqlite3_vfs_find("unix");
    if (!systemLayer) return false;
    routedLayer = *systemLayer;  // its own data (how to lock files) comes along
    routedLayer.pNext = nullptr;
    routedLayer.zName = "pelorin";
    routedLayer.xDelete = &deleteThenSyncFolder;
    return sqlite3_vfs_register(&routedLayer, 1) == SQLITE_OK;
  }();
  return routed;
}

int lastArchiveFolderSyncError() { return lastSyncError != 0 ? lastSyncError : EIO; }

QSqlError makeCommitsDurable(const QSqlDatabase& db) {
  const bool syncsFolders = disk::syncsFolders(QFileInfo(db.databaseName()).absolutePath());
  QSqlQuery q(db);
  if (q.exec(syncsFolders ? QStringLiteral("PRAGMA synchronous=EXTRA")
                          : QStringLiteral("PRAGMA synchronous=FULL")))
    return QSqlError();
  return q.lastError();
}

}  // namespace pelorin
