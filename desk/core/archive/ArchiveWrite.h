#pragma once
// How a write to the archive ended, as its transaction (ArchiveTransaction.h) and the
// server's finding out of a lost COMMIT (ServerCommitCheck.h) tell it. Each ending is told
// to the clerk in the caller's own words; the shared end of each sentence is the layer's
// (diskUnconfirmedText, writeUnknownText).

namespace pelorin {

enum class ArchiveWrite {
  Done,
  DiskUnconfirmed,  // in the archive, but the disk did not confirm it: a power cut now
                    // could take it back (the file's commit)
  Unknown,          // nobody knows whether it is in the archive: the server's answer was
                    // lost and the server could not be asked
  NotDone,          // nothing of it is in the archive
};

}  // namespace pelorin
