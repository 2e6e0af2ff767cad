#pragma once
// The archive on a server saved as an archive file: its rows copied in one snapshot
// (ServerSnapshot.h) into `archivio.db` in a work folder of the program folder
// (WorkFolder.h), then zipped as the file's backup is. The backup of a server so restores
// into a desk without one, and the other way round.

#include <QString>

#include "desk/core/backup/BackupJob.h"
#include "desk/core/context/Messages.h"
#include "desk/core/context/SystemErrorText.h"

namespace pelorin {

// The part of the bar a step takes, in percent.
struct ProgressSpan {
  int from;
  int to;
};

// Zips the rows of the server's archive (settings.archive) into `target`, which takes its
// name only once the zip is whole (ZipWriter; `where` says who chose the folder). `report`
// hears the lines and the bar within `span`. False, with the clerk's text in `why` (what
// failed, its cause, what to do), when no zip was written; the server's own text goes to
// settings.logFile. Runs on the thread of the archive's connection, its events processed.
bool zipServerArchive(const BackupSettings& settings, const QString& target, WrittenTo where,
                      const BackupReport& report, ProgressSpan span, QString& why);

// The backup of the server's rows into `target`, a name the clerk accepted; the clerk is
// told how it ended. True when the zip was written.
bool saveServerRows(const BackupSettings& settings, const QString& target, Messages& messages,
                    const BackupReport& said);

}  // namespace pelorin
