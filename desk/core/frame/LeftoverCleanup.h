#pragma once
// What killed work leaves in the program folder: a restore unpacks into a hidden work
// folder inside the archive folder (".ripristino-" and six random characters), or inside
// the program folder when the archive is on a server, where a backup copies the server's
// archive into one of its own (".salvataggio-" and six random characters); a backup writes
// its zip under the target's name followed by ".tmp", which the zip library writes in turn
// under ".tmp." and six random characters, and so does a restore on a server for the zip
// of the rows it replaces (PELORIN_sostituito_<yyyyMMddhhmmss>.ZIP). Killed, none reaches
// its end and the files stay, each as large as a backup. The next start removes them, and
// only them: another desk's work would lose its files, so only under the folder lock.

#include <QString>
#include <QStringList>

namespace pelorin {

struct AppPaths;
struct DeskContext;
class ProgramFolderLock;

// Removes those left in the archive folder and the program folder (the work folders,
// never a link) and in the backup folder (the temporary files of PELORIN_ddmmyy.ZIP,
// PELORIN.ZIP and the restore's kept zips).
// The paths removed; the program's log names the folders they were in.
QStringList removeLeftovers(const AppPaths& paths);

// The start's clean-up of killed work: a killed import's folders, then a killed restore's
// or backup's files. Only while this desk holds the folder's lock, or where several desks
// share the folder unlocked (`shared`); there the archive's locks keep the desks apart: a
// supply's folders go only while no other desk's import claims the supply, and the
// backup's and restore's files only when no other desk runs (the archive file grants both
// at once). What is left is named in the log.
void removeKilledWork(const ProgramFolderLock& lock, bool shared, const DeskContext& context);

}  // namespace pelorin
