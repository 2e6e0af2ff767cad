#pragma once
// An archive on a PostgreSQL server is named by a libpq connection service: the service
// file says where the server is and who connects, the password lies in libpq's password
// file (or the server needs none), and none of it passes through the program.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "desk/core/archive/ArchiveWaits.h"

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

// A connection of Qt's PostgreSQL driver under `connectionName`, set to connect through
// the service with the program's bounds on the network (ServerSettings.h); not opened: open
// it with openServerConnection, which sets the session as the program needs it (the wait for
// a held row bounded, kRowLockWait, ArchiveWaits.h). Invalid when the driver is missing or
// `service` is no service name (then nothing is added).
QSqlDatabase addServiceConnection(const QString& service, const QString& connectionName);

}  // namespace pelorin
