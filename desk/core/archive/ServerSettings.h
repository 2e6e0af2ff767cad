#pragma once
// What the program adds to every connection to a server archive (the desk's, its side
// connections, the install tool's), beside what the office's service sets:
// - the bounds of its waits on the network (ArchiveWaits.h), as options of the connection,
//   only for the keys the service leaves unset: in libpq a key written in the connection
//   options overrides the same key in the service, so none that the service sets is
//   written there;
// - its settings of the server's session (the wait for a lock, the server's probes of a
//   desk gone silent), made once connected, at every connection and reconnection, except
//   those the office set itself (in the service's options, or as the role's or the
//   database's settings): the office's value stays. The program's own writes bound their
//   wait for a row themselves, whatever the session's (ArchiveTransaction.h).
// A network that drops every packet without a word ends a wait past these bounds with a
// lost connection, told as a server that does not answer (ServerCauses.h).

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace pelorin {

// The connection options of `service` (a service name): "service=NAME" and the bounds its
// service file does not set.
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
