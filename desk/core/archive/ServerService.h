#pragma once
// An archive on a PostgreSQL server is named by a libpq connection service: the service
// file says where the server is and who connects, the password lies in libpq's password
// file (or the server needs none), and none of it passes through the program.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace pelorin {

// Whether `name` can name a service: letters, digits, '_', '-' and '.'. Anything else could
// add options of its own to the connection's.
bool isServiceName(const QString& name);

// The service files libpq reads for a service, in its order: the one PGSERVICEFILE names
// (else the user's ~/.pg_service.conf), then the system's pg_service.conf (in PGSYSCONFDIR
// when set).
QStringList serviceFiles();

// Whether one of those files defines the service. Only to tell why a connection failed:
// libpq itself decides where the service lies.
bool serviceDefined(const QString& name);

// The keys the service sets, as libpq reads them: from the first of those files that
// defines it. Empty when none does.
QStringList serviceKeys(const QString& name);

}  // namespace pelorin
