#pragma once
// The supplies' folders below FORNITURE and what an import that never ended leaves
// there. A supply is unpacked into a temporary folder beside its own, marked as
// unfinished, moved into place, and unmarked once its rows are committed: a folder
// still marked had its import killed between the move and the commit.

#include <QString>

namespace pelorin {

struct DeskContext;

// The mark's file inside a supply's folder.
QString unfinishedMarkName();
bool markUnfinished(const QString& folder);
void clearUnfinished(const QString& folder);

// At start, once the program folder is locked and the archive open: removes the
// temporary folders of imports that never ended, and each marked supply folder that
// no committed supply points to (a marked one that a supply points to is unmarked).
// Nothing is removed when the archive cannot tell.
void removeUnfinishedSupplies(const DeskContext& context);

}  // namespace pelorin
