#pragma once
// How a write to the archive ended, as its transaction (ArchiveTransaction.h) and the
// server's finding out of a lost COMMIT (ServerCommitCheck.h) tell it. Each ending is told
// to the clerk in the caller's own words; the shared end of each sentence is the layer's
// (diskUnconfirmedText, writeUnknownText).

#include <QString>
#include <QVariant>

namespace pelorin {

enum class ArchiveWrite {
  Done,
  DiskUnconfirmed,  // in the archive, but the disk did not confirm it: a power cut now
                    // could take it back (the file's commit)
  Unknown,          // nobody knows whether it is in the archive: the server's answer was
                    // lost and the server could not be asked, or could no longer tell
  NotDone,          // nothing of it is in the archive
};

// A row a write leaves in the archive, written by its transaction: the row of `table`
// (the program's own name) whose `keyField` holds `key`. Once the server has restarted, the
// status of a transaction's number proves nothing (a number the crash took back is given to
// the next transaction); the row, found with that transaction as its writer, does. None for
// a write that leaves no row of its own (a delete).
struct WrittenRow {
  QString table;
  QString keyField;
  QVariant key;

  bool known() const { return !table.isEmpty(); }
};

}  // namespace pelorin
