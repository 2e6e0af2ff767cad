#include "desk/core/archive/ArchiveOffline.h"

namespace pelorin {

ArchiveOffline::ArchiveOffline(Archive& archive, ArchiveTables& tables, Messages& messages)
    : archive_(archive), tables_(tables), messages_(messages) {
  tables_.closeTables();
  archive_.close();
}

ArchiveOffline::~ArchiveOffline() {
  archive_.close();
  Outcome reopened = archive_.open();
  if (reopened) reopened = tables_.openMainTables();
  if (!reopened && !reopened.message.isEmpty()) messages_.error(reopened.message);
}

}  // namespace pelorin
