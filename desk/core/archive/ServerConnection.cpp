#include "desk/core/archive/ServerConnection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <algorithm>

#include "desk/core/archive/ArchiveErrorCode.h"
#include "desk/core/archive/ArchiveHandles.h"
#include "desk/core/archive/ServerService.h"
#include "desk/core/archive/ServerSettings.h"

namespace pelorin {

namespace {

// Every text names the server in full before it: its administrator in short.
const QString kWhoLooksAfter = QStringLiteral("rivolgersi a chi gestisce il server");

QString fromLibpq(const char* text) { return text ? QString::fromUtf8(text).trimmed() : QString(); }

// The connection's connect_timeout, which libpq leaves to its caller when it connects
// without blocking (as libpq counts it: at least 2 s); 30 s when it has none.
int connectWait(PGconn* conn) {
  int seconds = 0;
  if (PQconninfoOption* options = PQconninfo(conn)) {
    for (const PQconninfoOption* o = options; o->keyword; ++o)
      if (qstrcmp(o->keyword, "connect_timeout") == 0 && o->val)
        seconds = QByteArray(o->val).trimmed().toInt();
    PQconninfoFree(options);
  }
  return seconds > 0 ? std::max(seconds, 2) * 1000 : 30000;
}

// libpq's connection, with the program's bounds, without waiting past its connect_timeout;
// errors are written with the server's code after the severity, so that the code can be
// read.
PGconn* connectVerbose(const QString& service) {
  const QByteArray conninfo = serviceConnectOptions(service).toUtf8();
  const char* keys[] = {"dbname", nullptr};
  const char* values[] = {conninfo.constData(), nullptr};
  PGconn* conn = PQconnectStartParams(keys, values, 1);
  if (!conn || PQstatus(conn) == CONNECTION_BAD) return conn;
  PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
  const QDeadlineTimer deadline(connectWait(conn));
  PostgresPollingStatusType state = PGRES_POLLING_WRITING;
  while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
    pollfd fd{PQsocket(conn), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    if (fd.fd < 0 || ::poll(&fd, 1, int(deadline.remainingTime())) <= 0) break;
    state = PQconnectPoll(conn);
  }
  return conn;
}

ServerFault::Kind kindOf(const QString& state) {
  if (state == QLatin1String("28P01")) return ServerFault::Kind::PasswordRefused;
  if (state.startsWith(QLatin1String("28"))) return ServerFault::Kind::AccessRefused;
  if (state == QLatin1String("3D000")) return ServerFault::Kind::DatabaseMissing;
  if (state.startsWith(QLatin1String("57P"))) return ServerFault::Kind::NotAccepting;
  if (state == QLatin1String("53300")) return ServerFault::Kind::Busy;
  if (state.startsWith(QLatin1String("08"))) return ServerFault::Kind::Unreachable;
  return ServerFault::Kind::Other;
}

ServerPlace placeOfConnection(const QString& service, PGconn* conn) {
  ServerPlace place;
  place.service = service;
  if (conn) {
    place.host = fromLibpq(PQhost(conn));
    place.database = fromLibpq(PQdb(conn));
  }
  return place;
}

ServerFault faultOf(const QString& service, PGconn* conn) {
  ServerFault fault;
  fault.place = placeOfConnection(service, conn);
  if (!conn) return fault;
  fault.user = fromLibpq(PQuser(conn));
  fault.serverText = fromLibpq(PQerrorMessage(conn));
  fault.sqlState = serverCodeInText(fault.serverText);
  if (PQstatus(conn) == CONNECTION_OK) return fault;  // it answers now: Other
  if (PQconnectionNeedsPassword(conn))
    fault.kind = ServerFault::Kind::PasswordMissing;
  else if (!fault.sqlState.isEmpty())
    fault.kind = kindOf(fault.sqlState);
  else if (!serviceDefined(service))
    fault.kind = ServerFault::Kind::ServiceUnknown;
  else
    fault.kind = ServerFault::Kind::Unreachable;
  return fault;
}

}  // namespace

ServerPlace serverPlaceOf(const QSqlDatabase& db, const QString& service) {
  return placeOfConnection(service, serverHandle(db));
}

ServerFault diagnoseServerConnection(const QString& service) {
  if (!isServiceName(service)) {
    ServerFault fault;
    fault.kind = ServerFault::Kind::BadName;
    fault.place.service = service;
    return fault;
  }
  PGconn* conn = connectVerbose(service);
  const ServerFault fault = faultOf(service, conn);
  PQfinish(conn);
  return fault;
}

QString ServerFault::text() const {
  const QString server = QStringLiteral("il server dell'archivio (%1)").arg(place.named());
  const QString Server = u'I' + server.mid(1);
  const QString user = QStringLiteral("\"%1\"").arg(this->user);
  switch (kind) {
    case Kind::BadName:
      return QStringLiteral(
                 "Il nome del servizio dell'archivio scritto in PELORIN.INI (sezione ARCHIVIO, voce "
                 "SERVIZIO), \"%1\", non è valido: può contenere solo lettere, cifre, trattini (-), "
                 "trattini bassi (_) e punti (.).\rCorreggerlo in PELORIN.INI.")
          .arg(place.service);
    case Kind::ServiceUnknown:
      return QStringLiteral(
                 "Il servizio \"%1\" dell'archivio, scritto in PELORIN.INI (sezione ARCHIVIO, voce "
                 "SERVIZIO), non è definito in nessun file dei servizi (%2).\rFar definire il servizio su "
                 "questo computer "
                 "da chi gestisce il server dell'archivio, oppure correggere il nome in PELORIN.INI.")
          .arg(place.service, serviceFiles().join(QStringLiteral(", ")));
    case Kind::Unreachable:
      return QStringLiteral(
                 "Impossibile raggiungere %1: il server non risponde.\rVerificare il "
                 "collegamento alla rete; se il problema si ripete, %2.")
          .arg(server, kWhoLooksAfter);
    case Kind::NotAccepting:
      return QStringLiteral(
                 "In questo momento %1 non accetta collegamenti (si sta avviando o arrestando)."
                 "\rRiprovare tra qualche minuto; se il problema si ripete, %2.")
          .arg(server, kWhoLooksAfter);
    case Kind::Busy:
      return QStringLiteral(
                 "In questo momento %1 non accetta altri collegamenti (troppi utenti collegati).\r"
                 "Riprovare più tardi; se il problema si ripete, %2.")
          .arg(server, kWhoLooksAfter);
    case Kind::PasswordMissing:
      return QStringLiteral(
                 "Per l'utente %1, %2 chiede una password che su questo computer non è stata "
                 "registrata.\rPer farla registrare nel file delle password, %3.")
          .arg(user, server, kWhoLooksAfter);
    case Kind::PasswordRefused:
      return QStringLiteral(
                 "%1 ha rifiutato la password dell'utente %2.\rPer farla correggere nel file "
                 "delle password di questo computer, %3.")
          .arg(Server, user, kWhoLooksAfter);
    case Kind::AccessRefused:
      return QStringLiteral(
                 "%1 non ammette l'accesso dell'utente %2 da questo computer.\rPer avere "
                 "l'accesso, %3.")
          .arg(Server, user, kWhoLooksAfter);
    case Kind::DatabaseMissing:
      return QStringLiteral(
                 "Sul server dell'archivio (%1) non esiste il database dell'archivio%2.\rPer far "
                 "correggere il servizio o creare il database, %3.")
          .arg(place.named(),
               place.database.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(place.database),
               kWhoLooksAfter);
    case Kind::Other: break;
  }
  return QStringLiteral("Impossibile collegarsi con %1.\rRiprovare; se il problema si ripete, %2.")
      .arg(server, kWhoLooksAfter);
}

}  // namespace pelorin
