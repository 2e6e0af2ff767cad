/*
 * Closes a file archive's tables and connection for the object's lifetime and, on destruction,
 * reopens them unless the work is refused; a server archive is never touched. A refusal is the
 * stranded words for the archive's file under a heading per job, except a server's repair, which
 * gets its own text, and a server's backup or restore, which get none.
 */
#include "desk/core/archive/whole/ArchiveOffline.h"

#include "desk/core/archive/ArchiveStranded.h"
#include "desk/core/archive/whole/ArchiveRepair.h"

namespace pelorin {

namespace {

bool onServer(const Archive& archive) { return archive.kind() == ArchiveKind::Server; }

}  // namespace

ArchiveCarried carriedBy(const QSqlDatabase& connection) {
  return isServer(connection) ? ArchiveCarried::Rows : ArchiveCarried::Files;
}

ArchiveOffline::ArchiveOffline(Archive& archive, ArchiveTables& tables, Messages& messages, ArchiveJob job)
    : archive_(archive), tables_(tables), messages_(messages), job_(job) {
  if (onServer(archive_)) return;
  tables_.closeTables();
  archive_.close();
}

ArchiveOffline::~ArchiveOffline() {
  if (onServer(archive_)) return;
  // Closed again, whatever the work left open, so the reopen starts from a closed archive.
  archive_.close();
  // Stranded: the work that stranded it, or the refusal, has told the clerk.
  if (!allowed()) return;
  Outcome reopened = archive_.open();
  // The tables are opened only once the archive has reopened; a failure without a message shows
  // nothing.
  if (reopened) reopened = tables_.openMainTables();
  if (!reopened && !reopened.message.isEmpty()) messages_.error(reopened.message);
}

void ArchiveOffline::tellRefusal() const {
  const QString refused = refusal();
  if (refused.isEmpty()) return;
  if (onServer(archive_) && job_ == ArchiveJob::Repair)
    messages_.information(refused);
  else
    messages_.error(refused);
}

// The server's backup and restore carry its rows (the server stays up); only a repair has no
// meaning there.
QString ArchiveOffline::refusalOf(ArchiveJob job, const Archive& archive) {
  // A file archive's refusal rests only on whether its file is stranded.
  if (!onServer(archive)) return refusalOf(job, archive.file());
  return job == ArchiveJob::Repair ? serverRepairRefusal(archive) : QString();
}

QString ArchiveOffline::refusalOf(ArchiveJob job, const QString& archiveFile) {
  const QString stranded = strandedText(archiveFile);
  if (stranded.isEmpty()) return {};
  switch (job) {
    case ArchiveJob::Backup: return QStringLiteral("Salvataggio non eseguito.\r") + stranded;
    case ArchiveJob::Restore: return QStringLiteral("Ripristino non eseguito.\r") + stranded;
    case ArchiveJob::Repair: return QStringLiteral("Riparazione non eseguita.\r") + stranded;
  }
  // Reached only for a job value outside the enum: the stranded words without a heading.
  return stranded;
}

}  // namespace pelorin
