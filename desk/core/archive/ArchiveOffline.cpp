/*
 * Takes the archive offline for the life of one object: the constructor closes the tables before
 * the connection, and the destructor connects again and opens the main tables unless allowed() is
 * false. refusalOf() gives the text that turns a job down while the archive file is stranded.
 */
#include "desk/core/archive/ArchiveOffline.h"

#include "desk/core/archive/ArchiveStranded.h"

namespace pelorin {

ArchiveOffline::ArchiveOffline(Archive& archive, ArchiveTables& tables, Messages& messages, ArchiveJob job)
    : archive_(archive), tables_(tables), messages_(messages), job_(job) {
  tables_.closeTables();
  archive_.close();
}

ArchiveOffline::~ArchiveOffline() {
  archive_.close();
  // Stranded: the work that stranded it, or the refusal, has told the clerk.
  if (!allowed()) return;
  // Each step runs only if the one before succeeded, so a failed open leaves the tables closed; a
  // failure with an empty message is not shown.
  Outcome reopened = archive_.open();
  if (reopened) reopened = tables_.openMainTables();
  if (!reopened && !reopened.message.isEmpty()) messages_.error(reopened.message);
}

// Empty when strandedText() finds nothing for the file; otherwise the job's "not done" line is put
// before the stranded text.
QString ArchiveOffline::refusalOf(ArchiveJob job, const QString& archiveFile) {
  const QString stranded = strandedText(archiveFile);
  if (stranded.isEmpty()) return {};
  switch (job) {
    case ArchiveJob::Backup: return QStringLiteral("Salvataggio non eseguito.\r") + stranded;
    case ArchiveJob::Restore: return QStringLiteral("Ripristino non eseguito.\r") + stranded;
    case ArchiveJob::Repair: return QStringLiteral("Riparazione non eseguita.\r") + stranded;
  }
  return stranded;
}

}  // namespace pelorin
