#pragma once
// The restore onto an archive on a server, once the backup's archive file is unpacked and
// has passed every check of the file's restore (Restore.h). The server's current rows are
// first kept as a backup zip beside the others in the backup folder
// (PELORIN_sostituito_<yyyyMMddhhmmss>.ZIP, dated by the program's clock; the newest
// kReplacedArchivesKept of them stay, and always the one this restore kept), then every row
// is replaced in one server transaction (ServerSnapshot.h). A restore that fails leaves the
// server as it was and says so; the kept zip stays, named in the message as the file's
// restore names its kept copy. Another desk at work on the archive is no concern here: the
// restore has the archive alone from its start (Restore.h).

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include "desk/core/backup/BackupJob.h"
#include "desk/core/context/Messages.h"

namespace pelorin {

// Why a restore may not replace the rows of the archive behind `server`, in the clerk's words;
// empty when it may. An archive made before the restore's mark had its table is restored only
// by a role that may make that table as the install tool does (ServerRestoreMark.h); any other
// is told the install tool's step, nothing touched.
QString serverRestoreRefusal(const QSqlDatabase& server);

// A free name for the zip of the rows a restore replaces, in the backup folder.
QString keptServerZip(const BackupSettings& settings, const QDateTime& now);

// Only the newest `keep` zips of replaced rows stay in the backup folder, by the stamp in
// their names; `spare`, the one this restore kept, stays whatever its stamp.
void pruneKeptServerZips(const BackupSettings& settings, int keep, const QString& spare);

// Keeps the server's rows and puts the rows of `restored` (unpacked from `source`) in their
// place; the clerk is told how it ended. `report` hears the bar from `from` to 100. True
// when the server holds the restored rows.
bool restoreOntoServer(const BackupSettings& settings, const QString& source, const QString& restored,
                       Messages& messages, const BackupReport& report, int from, const QDateTime& now);

}  // namespace pelorin
