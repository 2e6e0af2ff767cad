#pragma once
// The archive, reached through its own QtSql connection: one SQLite file
// (dati/archivio.db) by default, or a database on a PostgreSQL server named by a libpq
// service. The program never creates tables; the install step (PelorinMakeArchive)
// makes them.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <functional>

#include "desk/core/archive/ArchiveDialect.h"
#include "desk/core/archive/ServerConnection.h"
#include "desk/core/context/Outcome.h"

namespace pelorin {

class Archive {
 public:
  // The archive on a server, through a libpq service.
  struct Service {
    QString name;
  };

  explicit Archive(const QString& file);
  explicit Archive(const Service& service);
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // Connects to the archive.
  // The file: a missing file is refused (an open would create an empty one), as is an
  // archive stranded in this run (ArchiveStranded.h), with the words that say why;
  // whether the file is a sound database is the business of the table checks.
  // The server: a connection that fails is told as the clerk understands it (the
  // service and its host named, what to do), and so is a database whose tables are not
  // the archive's (none, some, or others besides); the server's own text goes to the
  // archive's log (setArchiveLogFile).
  Outcome open();
  void close();
  // How long to wait for another program's lock (the file; takes effect at the next open).
  void setBusyTimeout(int milliseconds);
  bool isOpen() const;

  QSqlDatabase database() const { return db_; }
  ArchiveKind kind() const { return kind_; }
  // The archive file; empty on the server.
  const QString& file() const { return file_; }
  // The service; empty for the file.
  const QString& service() const { return service_; }
  // What the about box and the log name: the file's path, or "sul server (servizio X, host
  // H, database D)" (the host and database as the server answered, once connected).
  QString description() const;
  // Where the server archive is; nothing for the file.
  const ServerPlace& place() const { return place_; }

  // What must be done again each time the server's connection is connected again after
  // it was lost (ArchiveConnection.h), before anything else runs on it; its error
  // refuses the connection. Nothing on the file.
  void setAfterReconnect(std::function<QSqlError(const QSqlDatabase&)> hook);

  // The archive's tables, in the order the installation defines them.
  static const QStringList& tableNames();

 private:
  Outcome openFile();
  Outcome openServer();
  // The server's tables are the archive's, or the clerk's text of what was found.
  Outcome checkServerTables();
  // The connection's role may change the archive's tables, or the clerk's text.
  Outcome checkServerPrivileges();

  ArchiveKind kind_;
  QString file_;
  QString service_;
  QString connection_;
  QSqlDatabase db_;
  ServerPlace place_;
};

// Every connection that writes the archive syncs the folder too when a commit deletes
// its journal (synchronous EXTRA, the sync taken by the disk layer: ArchiveFolderSync.h):
// a commit that returned survives a power cut. On a file system that cannot sync a
// folder the level is FULL, and the log says why. Gives SQLite's error when the level
// could not be set (the pragma reads the schema: a file locked past the wait, or
// damaged); no error when done.
QSqlError makeCommitsDurable(const QSqlDatabase& db);

}  // namespace pelorin
