#pragma once
// The supplies' folders below FORNITURE and what an import that never ended leaves
// there. A supply is unpacked into a temporary folder beside its own
// (FORNITURE/.<STUN>.part-<random>), marked as unfinished, moved into place, and
// unmarked once its rows are committed: a folder still marked had its import killed
// between the move and the commit. No folder on the way from the program folder to
// where a supply is unpacked may be a link.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "desk/core/context/Outcome.h"

namespace pelorin {

struct DeskContext;

// A fresh unpacking folder for the supply; empty when none could be made, with the
// system's error in `error`.
QString makeUnpackingFolder(const QString& forniture, const QString& stun, int& error);

// The first of `folders` that is a symbolic link; empty when none is.
QString firstLink(const QStringList& folders);
Outcome linkRefused(const QString& folder);

// Whether an imported supply points to the folder; true too when that cannot be told.
bool supplyFolderInUse(const QSqlDatabase& db, const QString& supplyFolder);

// Moves what was unpacked into the supply's folder, marked as unfinished. A folder
// already there, left by an import that never reached its commit, is replaced whole.
Outcome moveIntoPlace(const QSqlDatabase& db, const QString& unpacked, const QString& supplyFolder);

// The mark's file inside a supply's folder. Marking gives 0, or the system's error.
QString unfinishedMarkName();
int markUnfinished(const QString& folder);
void clearUnfinished(const QString& folder);

// Removes a folder and all below it (links are removed, never followed).
void removeFolder(const QString& folder);

// Removes the unpacking folders of imports that never ended: all of them only while the
// program folder is locked, as another desk's import would lose its folder; those of
// one supply (`stun`) while the import holds its claim.
void removeStaleUnpacking(const QString& forniture, const QString& stun = QString());

// At start, once the program folder is locked and the archive open: removes the
// unpacking folders left, and each marked supply folder that no committed supply
// points to (a marked one that a supply points to is unmarked). Nothing is removed
// when the archive cannot tell.
void removeUnfinishedSupplies(const DeskContext& context);

}  // namespace pelorin
