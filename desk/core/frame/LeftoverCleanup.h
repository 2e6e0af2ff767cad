#pragma once
// What killed work leaves in the program folder: a restore unpacks into a hidden work
// folder inside the archive folder (".ripristino-" and six random characters); a backup
// writes its zip under the target's name followed by ".tmp", which the zip library
// writes in turn under ".tmp." and six random characters. Killed, neither reaches its
// end and the files stay, each as large as a backup. The next start removes them, and
// only them: another desk's work would lose its files, so only under the folder lock.

#include <QString>
#include <QStringList>

namespace pelorin {

struct AppPaths;
struct DeskContext;
class ProgramFolderLock;

// Removes those left in the archive folder (a restore's work folders, never a link)
// and in the backup folder (the temporary files of PELORIN_ddmmyy.ZIP and PELORIN.ZIP).
// The paths removed; the program's log names the folders they were in.
QStringList removeLeftovers(const AppPaths& paths);

// The start's clean-up of killed work: a killed import's folders, then a killed restore's
// or backup's files. Only while this desk holds the folder's lock.
void removeKilledWork(const ProgramFolderLock& lock, const DeskContext& context);

}  // namespace pelorin
