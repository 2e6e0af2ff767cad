#pragma once
// "Salvataggio dati": the archive saved into one zip, by default
// Salvataggi/PELORIN_ddmmyy.ZIP. An archive file is saved as it is; the caller
// disconnects it first (ArchiveOffline), so the file is closed and consistent. An archive on
// a server stays connected: its rows are copied in one snapshot into an archive file of the
// same name, and that is zipped (ServerBackup.h), so that either backup restores into either
// archive. The zip is written under a temporary name and takes the target's name only when
// complete: an earlier backup of that name survives a failing disk.

#include <QDate>
#include <QString>

#include "desk/core/archive/whole/ArchiveOffline.h"
#include "desk/core/backup/BackupJob.h"
#include "desk/core/context/Messages.h"

namespace pelorin {

// "PELORIN_131226.ZIP", or "PELORIN.ZIP" without the date.
QString backupFileName(const BackupSettings& settings, const QDate& today, bool withDate);
// The backup folder followed by that name.
QString backupTarget(const BackupSettings& settings, const QDate& today, bool withDate);

// Writes the backup to `target`, asking before creating a missing folder and before
// replacing an existing file. True when the zip was written. A stranded archive file is
// never saved: refused with its words, whoever called.
bool runBackup(const BackupSettings& settings, const QString& target, Messages& messages,
               const BackupReport& report = {});

}  // namespace pelorin
