#pragma once
// "Ripristino dati": a saved archive put back. Only the archive's own files are
// taken from the zip, by their base name wherever they lie in it; an entry that is
// a link or whose name leads outside is refused with the whole zip. The files are
// unpacked into a temporary folder beside the archive and checked as a database
// (integrity and tables); only then do they replace the current files, each by one
// rename. A refused or failed restore leaves the current archive as it was.
// A backup holding another municipality's data than the desk's own is restored only
// when the clerk says so. The archive replaced is kept beside the restored one, with
// its journal (archivio-sostituito-<time>.db, ArchiveReplacement), the newest
// kReplacedArchivesKept of them.
// The caller disconnects the archive first (ArchiveOffline).

#include <QString>

#include "desk/core/backup/Backup.h"
#include "desk/core/context/Messages.h"

namespace pelorin {

// How many replaced archives stay beside the archive.
constexpr int kReplacedArchivesKept = 5;

// The question before a restore; true for Yes.
bool askRestore(Messages& messages);

// Restores from the zip `source`. True when the archive was replaced.
bool runRestore(const BackupSettings& settings, const QString& source, Messages& messages,
                const BackupReport& report = {});

}  // namespace pelorin
