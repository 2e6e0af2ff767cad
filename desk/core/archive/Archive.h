#pragma once
// The archive: one SQLite file (dati/archivio.db) reached through its own QtSql
// connection. The program never creates tables; the install step makes the file.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include "desk/core/context/Outcome.h"

namespace pelorin {

class Archive {
 public:
  explicit Archive(const QString& file);
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // Connects to the archive file. A missing file is refused (an open would
  // create an empty one), as is an archive stranded in this run (ArchiveStranded.h),
  // with the words that say why; whether the file is a sound database is the
  // business of the table checks.
  Outcome open();
  void close();
  // How long to wait for another program's lock (takes effect at the next open).
  void setBusyTimeout(int milliseconds);
  bool isOpen() const;

  QSqlDatabase database() const { return db_; }
  const QString& file() const { return file_; }

  // The archive's tables, in the order the installation defines them.
  static const QStringList& tableNames();

 private:
  QString file_;
  QString connection_;
  QSqlDatabase db_;
};

// Every connection that writes the archive syncs the folder too when a commit deletes
// its journal (synchronous EXTRA, the sync taken by the disk layer: ArchiveFolderSync.h):
// a commit that returned survives a power cut. On a file system that cannot sync a
// folder the level is FULL, and the log says why. Gives SQLite's error when the level
// could not be set (the pragma reads the schema: a file locked past the wait, or
// damaged); no error when done.
QSqlError makeCommitsDurable(const QSqlDatabase& db);

}  // namespace pelorin
