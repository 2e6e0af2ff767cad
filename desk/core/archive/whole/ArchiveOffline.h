#pragma once
// Work on the archive's files (backup, restore, repair) runs with the archive
// disconnected: the tables are closed and the connection with them. When the work
// ends, however it ends, the archive is connected again and the main tables are
// opened with repair; a failure of that is reported.
//
// It is also the one door of such work on an archive left stranded in this run
// (ArchiveStranded.h): the work asks allowed() before it starts and, refused, tells
// refusal() (the work refused, what happened, what to do). A stranded archive stays
// disconnected: whoever stranded it or was refused has told why.
//
// An archive on a server has no files here: it is never disconnected. Its tables need
// no repair (the server keeps them whole): the repair is refused with the words that
// say so. Its backup and restore carry its rows through the connection that stays up.

#include <QString>

#include "desk/core/archive/Archive.h"
#include "desk/core/archive/whole/ArchiveTables.h"
#include "desk/core/context/Messages.h"

namespace pelorin {

// The work on the archive's files, each with the heading of its refusal.
enum class ArchiveJob { Backup, Restore, Repair };

// What a backup or a restore carries of the archive behind `connection`: its files, the
// archive disconnected for the work (no connection given is the file's), or its rows, read
// and replaced through the connection that stays up.
enum class ArchiveCarried { Files, Rows };
ArchiveCarried carriedBy(const QSqlDatabase& connection);

class ArchiveOffline {
 public:
  ArchiveOffline(Archive& archive, ArchiveTables& tables, Messages& messages, ArchiveJob job);
  ~ArchiveOffline();
  ArchiveOffline(const ArchiveOffline&) = delete;
  ArchiveOffline& operator=(const ArchiveOffline&) = delete;

  // Whether the work may go on: not on a stranded archive.
  bool allowed() const { return refusal().isEmpty(); }
  // The clerk's words when it may not ("Salvataggio non eseguito.", "Ripristino non
  // eseguito.", "Riparazione non eseguita.", then the stranded words); empty when it may.
  QString refusal() const { return refusalOf(job_, archive_); }
  // Shows the refusal: the server's repair as an answer (there is nothing to repair),
  // any other as an error.
  void tellRefusal() const;
  // The same for `job` on `archiveFile`: the core of the work asks it too, so that no
  // caller that forgot to ask makes it run.
  static QString refusalOf(ArchiveJob job, const QString& archiveFile);
  // The same for `job` on `archive`, of either kind.
  static QString refusalOf(ArchiveJob job, const Archive& archive);

 private:
  Archive& archive_;
  ArchiveTables& tables_;
  Messages& messages_;
  ArchiveJob job_;
};

}  // namespace pelorin
