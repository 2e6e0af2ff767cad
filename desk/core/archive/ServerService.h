#pragma once
// An archive on a PostgreSQL server is named by a libpq connection service: the service
// file says where the server is and who connects, the password lies in libpq's password
// file (or the server needs none), and none of it passes through the program.
//
// The service is read by libpq itself, never by the program: which file holds it (the one
// PGSERVICEFILE names in place of the user's, the user's by HOME, the system's) and how a
// section is read are libpq's own rules, which its versions change; a reader of the
// program's own would sooner or later take another section, or another file, than the
// connection does.

#include <QHash>
#include <QString>
#include <QStringList>

namespace pelorin {

// Whether `name` can name a service: letters, digits, '_', '-' and '.'. Anything else could
// add options of its own to the connection's.
bool isServiceName(const QString& name);

// The service files libpq reads for a service, in its order, to name them in a message:
// the one PGSERVICEFILE names (else the user's ~/.pg_service.conf, the home folder being
// HOME's), then the system's pg_service.conf (in PGSYSCONFDIR when set).
QStringList serviceFiles();

// What a connection through a service takes, as the installed libpq reads it: the
// service's keys, then libpq's environment variables (PGCONNECT_TIMEOUT, PGAPPNAME, ...)
// for the keys the service leaves unset, then libpq's defaults.
struct ServiceReading {
  // False when libpq could not read the service: no file defines it, or its file has a
  // fault (`libpqText` says which, in libpq's words).
  bool read = false;
  QString libpqText;
  // The keys that have a value, by libpq's names.
  QHash<QString, QString> values;

  bool sets(const QString& key) const { return !values.value(key).isEmpty(); }
};

// libpq is asked by a connection started at an address it cannot use, so that it reads the
// service and the environment as for any connection and stops before the network (its
// password given, before its password file too); the options it then holds are read with
// PQconninfo. `name` must be a service name (isServiceName).
ServiceReading readService(const QString& name);

}  // namespace pelorin
