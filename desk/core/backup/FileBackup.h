#pragma once
// The backup of an archive file: its files in the archive folder zipped as they are (the
// archive disconnected by the caller, ArchiveOffline), each once.

#include <QString>

#include "desk/core/backup/BackupJob.h"
#include "desk/core/context/Messages.h"

namespace pelorin {

// Zips the archive's files of `settings` into `target`, a name the clerk accepted; the
// clerk is told how it ended. True when the zip was written.
bool saveArchiveFiles(const BackupSettings& settings, const QString& target, Messages& messages,
                      const BackupReport& said);

}  // namespace pelorin
