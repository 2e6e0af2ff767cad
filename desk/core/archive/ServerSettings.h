#pragma once
// What the program adds to every connection to a server archive (the desk's, its side
// connections, the install tool's), beside what the office's service sets:
// - the bounds of its waits on the network (ArchiveWaits.h), as options of the connection,
//   only for the keys the service leaves unset as libpq reads it (ServerService.h): a key
//   written in the connection wins over the service's, so nothing the service sets is
//   written there;
// - the session's name on the server, the program and the computer (sessionName), as
//   libpq's fallback: the name the service or PGAPPNAME gives stays;
// - its settings of the server's session (the wait for a row another desk holds, the
//   server's probes of a desk gone silent), set once connected, at every connect and
//   reconnect, unless the office set them itself (the service's options, the role's or the
//   database's settings): the office's value wins. The program's own writes bound their
//   wait for a row themselves, whatever the session's (ArchiveTransaction.h).
// A network that drops every packet without a word ends a wait past these bounds with a
// lost connection, told as a server that does not answer (ServerCauses.h).

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace pelorin {

// How the server names the program's sessions where the office's service names none
// (application_name, seen in pg_stat_activity): the program and the computer, as
// "PELORIN sportello-2" or "PelorinMakeArchive server-1".
QString sessionName();

// The connection options of `service` (a service name): "service=NAME", the bounds the
// service leaves unset, and the session's name as libpq's fallback.
QString serviceConnectOptions(const QString& service);

// A connection of Qt's PostgreSQL driver under `connectionName`, set to connect through
// the service with the program's bounds on the network (above); not opened: open it with
// openServerConnection, which sets the session as the program needs it (above). Invalid
// when the driver is missing or `service` is no service name (then nothing is added).
QSqlDatabase addServiceConnection(const QString& service, const QString& connectionName);

// Opens `db`, a connection through a service, and gives its session the program's settings;
// the error when either fails (the connection then closed).
QSqlError openServerConnection(QSqlDatabase db);

}  // namespace pelorin
