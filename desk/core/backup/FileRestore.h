#pragma once
// The last step of a restore onto an archive file, once the backup's files are unpacked
// into a work folder beside the archive and have passed every check (Restore.h): the
// archive replaced is kept beside the restored one with its journal
// (archivio-sostituito-<time>.db, ArchiveReplacement, dated by the program's clock; the
// newest kReplacedArchivesKept of them stay, and always the one this restore kept), then
// each checked file takes the current one's place by one rename.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "desk/core/backup/BackupJob.h"
#include "desk/core/backup/WorkFolder.h"
#include "desk/core/context/Messages.h"

namespace pelorin {

// Puts the archive's files `files` (their names in the archive folder), unpacked in `work`
// from the backup `source`, in place of the current ones; the clerk is told how it ended.
// True when the archive was replaced and the disk confirmed it.
bool replaceArchiveFiles(const BackupSettings& settings, const QString& source, const WorkFolder& work,
                         const QStringList& files, Messages& messages, const BackupReport& said,
                         const QDateTime& now);

}  // namespace pelorin
