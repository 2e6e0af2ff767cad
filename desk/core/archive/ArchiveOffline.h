#pragma once
// Work on the archive's files (backup, restore, repair) runs with the archive
// disconnected: the tables are closed and the connection with them. When the work
// ends, however it ends, the archive is connected again and the main tables are
// opened with repair; a failure of that is reported. An archive the work left
// stranded (ArchiveKeeping.h) stays disconnected: the work has told why.

#include "desk/core/archive/Archive.h"
#include "desk/core/archive/ArchiveTables.h"
#include "desk/core/context/Messages.h"

namespace pelorin {

class ArchiveOffline {
 public:
  ArchiveOffline(Archive& archive, ArchiveTables& tables, Messages& messages);
  ~ArchiveOffline();
  ArchiveOffline(const ArchiveOffline&) = delete;
  ArchiveOffline& operator=(const ArchiveOffline&) = delete;

 private:
  Archive& archive_;
  ArchiveTables& tables_;
  Messages& messages_;
};

}  // namespace pelorin
