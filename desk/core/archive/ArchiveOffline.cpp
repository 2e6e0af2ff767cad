#include "desk/core/archive/ArchiveOffline.h"

#include "desk/core/archive/ArchiveKeeping.h"

namespace pelorin {

ArchiveOffline::ArchiveOffline(Archive& archive, ArchiveTables& tables, Messages& messages)
    : archive_(archive), tables_(tables), messages_(messages) {
  tables_.closeTables();
  archive_.close();
}

ArchiveOffline::~ArchiveOffline() {
  archive_.close();
  // The work that stranded it has told the clerk: the archive stays disconnected.
  if (archiveStranded(archive_.file())) return;
  Outcome reopened = archive_.open();
  if (reopened) reopened = tables_.openMainTables();
  if (!reopened && !reopened.message.isEmpty()) messages_.error(reopened.message);
}

}  // namespace pelorin
