#pragma once
// The connection to an archive on a PostgreSQL server, as the clerk and the log are told
// of it: why a connection through the service failed, on which server (ServerPlace.h),
// found out by libpq itself and by the server's code (SQLSTATE); libpq's texts are in the
// server's language, so only that code is read out of them (serverCodeInText,
// ArchiveErrorCode.h), and the texts themselves go to the log.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "desk/core/archive/ServerPlace.h"

namespace pelorin {

// Why a connection through a service did not open.
struct ServerFault {
  enum class Kind {
    BadName,           // the name cannot be a service's
    ServiceUnknown,    // no service file defines it
    Unreachable,       // no answer from the server (network, server down, wrong host)
    NotAccepting,      // the server is starting, stopping or recovering
    Busy,              // too many connections
    PasswordMissing,   // a password is asked and libpq has none
    PasswordFileOpen,  // a password is asked, and libpq skipped its password file: others may read it
    PasswordRefused,   // the password was refused
    AccessRefused,     // the user is not admitted (unknown, or not from here)
    DatabaseMissing,   // no such database on the server
    Other,
  };
  Kind kind = Kind::Other;
  ServerPlace place;
  QString user;
  QString passwordFile;            // libpq's password file for this connection
  QString sqlState;                // the server's code, when it answered with one
  QString serverText;              // libpq's text, for the log
  bool passwordInService = false;  // the service file holds a password (servicePasswordWarning)

  // Who reads it: the clerk, or the office's administrator running the install tool, who
  // calls the server's user a role.
  enum class Reader { Clerk, Administrator };
  // What happened, on which service and host, in one sentence or two.
  QString cause(Reader reader = Reader::Clerk) const;
  // The clerk's text: the cause, then what to do.
  QString text() const;
};

// Where the open connection `db` is, from libpq's own answer.
ServerPlace serverPlaceOf(const QSqlDatabase& db, const QString& service);

// Tries the service once more, as Qt's driver did, and tells why it fails, within what is
// left of the one wait for a connection (its connect_timeout) after the `waitedMs` the
// first try took: a server that never answered the first is not waited for twice.
ServerFault diagnoseServerConnection(const QString& service, qint64 waitedMs = 0);

// Whether the open connection `db` took a password from its service file (the program
// passes none, and PGPASSWORD is not set): a password others may read there.
bool servicePasswordUsed(const QSqlDatabase& db);
// The warning about it, for the log and the administrator.
QString servicePasswordWarning(const QString& service);

}  // namespace pelorin
