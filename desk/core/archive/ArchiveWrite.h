#pragma once
// How a write to the archive ended, as its transaction (ArchiveTransaction.h) and the
// server's finding out of a lost COMMIT (ServerCommitCheck.h) tell it.

namespace pelorin {

enum class ArchiveWrite {
  Done,
  Unconfirmed,  // file: in the archive, but a power cut now could take it back;
                // server: the server could not be asked whether it is in the archive
  NotDone,      // nothing of it is in the archive
};

}  // namespace pelorin
