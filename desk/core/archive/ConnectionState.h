#pragma once
// What the archive layer knows of one connection to the archive, all in one place: where
// its server is, whether a transaction of the layer is open on it, whether it stays closed
// until its owner asks, the restore marks it takes for its archive's own, and what its
// archive does again on each session that replaces a lost one.
//
// The state goes with the connection itself (a child of its driver): made at its first
// need, gone when the connection is removed. The Archive, which owns its connection, fills
// the state as it connects and forgets it as it goes (Archive.h); a connection the layer
// meets beside the archive's (a side connection to a file, the install tool's, a test's)
// keeps only its transactions there, and one the layer makes from the archive's (the
// commit check's own) asks the archive's connection. Used, like the connection, by the
// thread that made it.

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <functional>

#include "desk/core/archive/ServerPlace.h"

namespace pelorin {

class ConnectionState {
 public:
  ConnectionState() = default;
  ~ConnectionState();
  ConnectionState(const ConnectionState&) = delete;
  ConnectionState& operator=(const ConnectionState&) = delete;

  // Where the connection's server archive is: set by its archive as it connects (or finds
  // why it cannot); nothing on the file. The place set last, while its connection lives,
  // is the one named by the texts that know no connection (placeInTexts).
  const ServerPlace& place() const { return place_; }
  void setPlace(const ServerPlace& place);

  // Whether a transaction of the layer (ArchiveTransaction) is open on the connection:
  // a connection lost inside it is never connected again there (ArchiveConnection.h).
  bool transactionOpen() const { return transactionOpen_; }
  void markTransaction(bool open) { transactionOpen_ = open; }

  // Whether the connection, lost, stays closed until its owner asks (keepConnectionClosed,
  // ArchiveConnection.h): it is neither connected again nor used meanwhile.
  bool keptClosed() const { return keptClosed_; }
  void keepClosed(bool closed) { keptClosed_ = closed; }

  // The restore marks (ServerRestoreMark.h) the connection takes for its archive's own: the
  // one read when it connected (knowRestoreMark replaces the others), and one its own
  // restore left. A restore whose commit got no answer leaves the old mark or its own: both
  // are known then (alsoKnowRestoreMark). Another mark found after a reconnect is another
  // desk's restore.
  void knowRestoreMark(const QString& mark) { restoreMarks_ = {mark}; }
  void alsoKnowRestoreMark(const QString& mark) { restoreMarks_.insert(mark); }
  bool restoreMarkKnown(const QString& mark) const { return restoreMarks_.contains(mark); }
  // Another desk's restore, found after a reconnect (a mark not known): what the connection
  // wrote or read before is no longer the archive. It stays so.
  void hearOtherRestore() { otherRestore_ = true; }
  bool otherRestoreHeard() const { return otherRestore_; }

  // The time limit the server sets each statement of the session (its statement_timeout as
  // the server shows it, read as the connection is made; the program never changes it), by
  // which a statement the limit cut is told from one an administrator cancelled: the server
  // gives both one code.
  void setTimeLimit(const QString& limit);
  bool hasTimeLimit() const;

  // What the archive does again on each session that replaces a lost one, before anything
  // else runs on it (its hold, its mark); its error refuses the session. None beside the
  // archive's own connection.
  using AfterReconnect = std::function<QSqlError(const QSqlDatabase&)>;
  void setAfterReconnect(AfterReconnect hook) { afterReconnect_ = std::move(hook); }
  QSqlError afterReconnect(const QSqlDatabase& db) const {
    const AfterReconnect hook = afterReconnect_;  // whatever it hears, it runs to its end
    return hook ? hook(db) : QSqlError();
  }

 private:
  ServerPlace place_;
  bool transactionOpen_ = false;
  bool keptClosed_ = false;
  QSet<QString> restoreMarks_;
  bool otherRestore_ = false;
  QString timeLimit_;
  friend bool timeLimitInTexts();
  AfterReconnect afterReconnect_;
};

// The state of `db`'s connection, made at the first call; null for no connection (no
// driver: an unknown driver's, or an unusable service name's).
ConnectionState* connectionState(const QSqlDatabase& db);
// The state forgotten: the archive that made the connection goes.
void forgetConnectionState(const QSqlDatabase& db);

// The calls every statement and transaction makes, for any connection.
bool transactionOpen(const QSqlDatabase& db);
void markTransaction(const QSqlDatabase& db, bool open);
bool keptClosed(const QSqlDatabase& db);

// Whether the session of the connection the texts name (placeInTexts) has a time limit on
// each statement: a statement cut (57014) that reaches a text without its connection (a
// list's write through Qt's model) is told by it.
bool timeLimitInTexts();

// Where `db`'s server archive is, as a message names it: its own place, or, on a connection
// its archive did not place (a test's, the install tool's), the place the texts name.
ServerPlace placeOf(const QSqlDatabase& db);
// The server the texts that know no connection name (ArchiveErrorText.h): the place of the
// connection placed last and still there; nothing when there is none. The program has one
// archive.
ServerPlace placeInTexts();

}  // namespace pelorin
