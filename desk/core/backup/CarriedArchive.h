#pragma once
// The archive as a backup and a restore carry it, the one place where their two ways part:
// an archive file's files (zipped as they are; replaced each by one rename, the replaced
// one kept beside it) or a server's rows (copied into an archive file that is zipped;
// replaced in one server transaction, the rows replaced kept as a backup zip). Chosen
// once, where the job starts, from what the archive layer answers of the archive's
// connection (carriedBy, ArchiveOffline.h); every other step of the jobs is the same.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

#include "desk/core/archive/whole/ArchiveOffline.h"
#include "desk/core/backup/BackupJob.h"
#include "desk/core/backup/WorkFolder.h"
#include "desk/core/context/Messages.h"

namespace pelorin {

class CarriedArchive {
 public:
  // The way of the archive of `settings`, which must outlive it.
  static std::unique_ptr<const CarriedArchive> of(const BackupSettings& settings);
  virtual ~CarriedArchive() = default;

  // Why `job` may not run on the archive now, in the clerk's words; empty when it may.
  // An archive file left without its side files is refused; on a server, a restore whose
  // role may not give the archive the restore mark's table it lacks (ServerRestore.h).
  virtual QString refusal(ArchiveJob job) const = 0;

  // Writes the backup to `target`, a name the clerk accepted; the clerk is told how it
  // ended. True when the zip was written.
  virtual bool save(const QString& target, Messages& messages, const BackupReport& said) const = 0;

  // Where a restore unpacks the backup (in a work folder of its own), and that place as
  // the clerk knows it ("cartella dei dati ...").
  virtual QString workParent() const = 0;
  virtual QString workPlace() const = 0;
  // The percentage the bar reaches once the backup is unpacked; putting it back takes the rest.
  virtual int unpackedShare() const = 0;
  // Puts the archive's files `files` (by their names in the archive folder), unpacked in
  // `work` from the backup `source` and checked, in the archive's place; the clerk is told
  // how it ended. True when the archive holds them.
  virtual bool putBack(const QString& source, const WorkFolder& work, const QStringList& files,
                       Messages& messages, const BackupReport& said, const QDateTime& now) const = 0;
};

}  // namespace pelorin
