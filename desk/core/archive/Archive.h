#pragma once
// The archive, reached through its own QtSql connection: one SQLite file
// (dati/archivio.db) by default, or a database on a PostgreSQL server named by a libpq
// service. Opening it never makes a table: the install step (PelorinMakeArchive) makes the
// archive from its structure (SchemaScript.h), as the jobs that write a whole archive file
// do (the repair's rebuilt file, a backup of the server). What the layer knows of the
// connection (where the server is, the restore's mark, what follows a reconnect) is its
// state (ConnectionState.h), which the archive fills as it connects. Every wait of the
// archive has its bound in ArchiveWaits.h.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <functional>

#include "desk/core/archive/ArchiveHandles.h"
#include "desk/core/archive/ServerPlace.h"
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
  // Several desks share the server's archive: its connection holds the archive shared for
  // as long as it lives (ArchiveLocks), refused past kHoldWait while another desk has it
  // alone (a restore), and reads the restore's mark (ServerRestoreMark.h). Each session
  // that replaces a lost one takes the hold again and reads the mark again before anything
  // else runs on it:
  // refused, or the mark changed (another desk restored the archive while this one held
  // nothing), the session is not used, and the statement that needed it fails with the
  // layer's own words (layerRefusal). A changed mark stays so: every later statement is
  // refused the same way, nothing is written on the strength of what was read before.
  Outcome open();
  void close();
  // How long to wait for another program's lock (the file, kFileBusyWait unless set; takes
  // effect at the next open).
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
  // Where the server archive is (its connection's, ConnectionState.h); nothing for the file.
  ServerPlace place() const;

  // Heard once a session made again finds that another desk restored the archive (its
  // mark changed), before the statement that needed it is refused: the desk's run on
  // what it read before is over.
  void setWhenReplaced(std::function<void()> heard);

 private:
  Outcome openFile();
  Outcome openServer();
  // The server's tables are the archive's, or the clerk's text of what was found.
  Outcome checkServerTables();
  // The connection's role may change the archive's tables, or the clerk's text.
  Outcome checkServerPrivileges();
  // The hold and the mark, at open.
  Outcome holdServer();
  // The same for a session made again; its error refuses the session.
  QSqlError holdAgain(const QSqlDatabase& db);

  ArchiveKind kind_;
  QString file_;
  QString service_;
  QString connection_;
  QSqlDatabase db_;
  std::function<void()> whenReplaced_;
};

}  // namespace pelorin
