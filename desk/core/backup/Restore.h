#pragma once
// "Ripristino dati": a saved archive put back. Only the archive's own files are
// taken from the zip, by their base name wherever they lie in it; an entry that is
// a link or whose name leads outside is refused with the whole zip. The files are
// unpacked into a work folder beside the archive and checked as a database
// (integrity and tables); only then do they replace the current files, each by one
// rename. A refused or failed restore leaves the current archive as it was, save in
// two cases that the clerk is told as such: the restored archive took the name but the
// disk did not confirm it (it is in use, and the replaced one kept: a power cut could
// bring that one back), or the replace failed and the replaced archive's side files
// could not go back beside it (the archive is stranded: not opened again in this run,
// ArchiveStranded.h). A stranded archive is never restored over: refused with its words.
// A failure is told under the backup's name only when the backup is at fault; the data
// folder's own faults (its disk full, a write refused) name the data folder.
// A backup holding another municipality's data than the desk's own is restored only
// when the clerk says so. The archive replaced is kept beside the restored one, with
// its journal (FileRestore.h).
// The caller disconnects an archive file first (ArchiveOffline). An archive on a server stays
// connected: after the same checks its rows are replaced (ServerRestore.h); the two ways part
// only there (CarriedArchive.h). Several desks may share a server's archive: the restore has
// it alone from start to end (ArchiveLocks), and while another desk runs it is refused at
// once, nothing touched, with what to do.

#include <QString>

#include "desk/core/backup/Backup.h"
#include "desk/core/context/Messages.h"
#include "desk/core/context/ProgramClock.h"

namespace pelorin {

// The question before a restore; true for Yes.
bool askRestore(Messages& messages);

// Restores from the zip `source`. True when the archive was replaced and the disk
// confirmed it. `clock` dates the kept copy.
bool runRestore(const BackupSettings& settings, const QString& source, Messages& messages,
                const BackupReport& report = {}, const ProgramClock& clock = {});

}  // namespace pelorin
