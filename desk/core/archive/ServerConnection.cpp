/*
 * Turns a failed connection through a PostgreSQL service into a ServerFault and the Italian texts
 * shown for it. diagnoseServerConnection first checks the service name, then connects again
 * through libpq without blocking, within what is left of one connect_timeout. faultOf then reads
 * libpq's state, its options and the server's SQLSTATE to pick a Kind. toldOf turns that Kind into
 * a cause and a step, for the clerk or the administrator. serverPlaceOf and servicePasswordUsed
 * read the same libpq state from a connection Qt's driver already holds.
 */
#include "desk/core/archive/ServerConnection.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/stat.h>

#include <QDeadlineTimer>
#include <QFile>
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

// Null stays a null QString; trimming drops the trailing newline libpq puts on its messages.
QString fromLibpq(const char* text) { return text ? QString::fromUtf8(text).trimmed() : QString(); }

// The value libpq holds for the connection's option `key`; empty when none.
QString optionOf(PGconn* conn, const char* key) {
  QString value;
  // PQconninfo gives nothing for a null connection, so the value stays empty; the array it returns
  // must be freed below.
  if (PQconninfoOption* options = conn ? PQconninfo(conn) : nullptr) {
    for (const PQconninfoOption* o = options; o->keyword; ++o)
      if (qstrcmp(o->keyword, key) == 0) value = fromLibpq(o->val);
    PQconninfoFree(options);
  }
  return value;
}

// Whether libpq skips the password file: it reads none that its group or others may read
// (and says so only on the standard error, in words of its own).
bool skippedPasswordFile(const QString& file) {
  // Only a regular file with some group or other permission bit counts. For example, mode 0640 has
  // group read, so this is true; mode 0600 is false.
  struct stat st {};
  return !file.isEmpty() && ::stat(QFile::encodeName(file).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
         (st.st_mode & (S_IRWXG | S_IRWXO)) != 0;
}

// The server's notices while connecting are the log's business, never the standard error's.
void noNotice(void*, const char*) {}

// The connection's connect_timeout, which libpq leaves to its caller when it connects
// without blocking (as libpq counts it: at least 2 s); 30 s when it has none.
int connectWait(PGconn* conn) {
  const int seconds = optionOf(conn, "connect_timeout").toInt();
  // Worked values: a timeout of 1 gives max(1,2)·1000 = 2000 ms; 0, a missing value or unreadable
  // text gives 30000 ms.
  return seconds > 0 ? std::max(seconds, 2) * 1000 : 30000;
}

// libpq's connection, with the program's bounds, without waiting past what is left of its
// connect_timeout once `waitedMs` are gone; errors are written with the server's code after
// the severity, so that the code can be read.
PGconn* connectVerbose(const QString& service, qint64 waitedMs) {
  const QByteArray conninfo = serviceConnectOptions(service).toUtf8();
  const char* keys[] = {"dbname", nullptr};
  const char* values[] = {conninfo.constData(), nullptr};
  // With expand_dbname set to 1, libpq parses the dbname value as a whole connection string, so
  // the service's options all pass through this one key.
  PGconn* conn = PQconnectStartParams(keys, values, 1);
  // A null result or an immediate failure needs no polling; faultOf reads either one as it is.
  if (!conn || PQstatus(conn) == CONNECTION_BAD) return conn;
  PQsetNoticeProcessor(conn, noNotice, nullptr);
  PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
  // A first try that took longer than the whole wait leaves 0 ms, so the poll below returns at
  // once rather than waiting a second time.
  const QDeadlineTimer deadline(std::max<qint64>(connectWait(conn) - waitedMs, 0));
  // libpq's non-blocking connect starts as if the last poll had asked to write.
  PostgresPollingStatusType state = PGRES_POLLING_WRITING;
  while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
    pollfd fd{PQsocket(conn), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    // A missing socket, a poll error or the deadline running out ends the loop with the attempt
    // unfinished, and faultOf classifies it like any failure.
    if (fd.fd < 0 || ::poll(&fd, 1, int(deadline.remainingTime())) <= 0) break;
    state = PQconnectPoll(conn);
  }
  return conn;
}

ServerFault::Kind kindOf(const QString& state) {
  // The exact code is tested before its class prefix: "28P01" must become PasswordRefused before
  // the "28" test would call it AccessRefused.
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

// libpq's password of a connection comes from the connection's options, the service or
// PGPASSWORD; that of its password file is kept apart. The program passes none.
bool passwordFromService(PGconn* conn) {
  return !qEnvironmentVariableIsSet("PGPASSWORD") && !optionOf(conn, "password").isEmpty();
}

// The steps run in order: the place, then what libpq knows, then the Kind. A null connection keeps
// Kind::Other and an empty user.
ServerFault faultOf(const QString& service, PGconn* conn) {
  ServerFault fault;
  fault.place = placeOfConnection(service, conn);
  if (!conn) return fault;
  fault.user = fromLibpq(PQuser(conn));
  fault.passwordFile = optionOf(conn, "passfile");
  fault.passwordInService = passwordFromService(conn);
  fault.serverText = fromLibpq(PQerrorMessage(conn));
  fault.sqlState = serverCodeInText(fault.serverText);
  if (PQstatus(conn) == CONNECTION_OK) return fault;  // it answers now: Other
  // A password request is checked before the SQLSTATE, so a password file skipped for its
  // permissions is told apart from a password that was never registered.
  if (PQconnectionNeedsPassword(conn))
    fault.kind = skippedPasswordFile(fault.passwordFile) ? ServerFault::Kind::PasswordFileOpen
                                                         : ServerFault::Kind::PasswordMissing;
  else if (!fault.sqlState.isEmpty())
    fault.kind = kindOf(fault.sqlState);
  else if (!readService(service).read)
    fault.kind = ServerFault::Kind::ServiceUnknown;
  else
    fault.kind = ServerFault::Kind::Unreachable;
  return fault;
}

}  // namespace

ServerPlace serverPlaceOf(const QSqlDatabase& db, const QString& service) {
  return placeOfConnection(service, serverHandle(db));
}

ServerFault diagnoseServerConnection(const QString& service, qint64 waitedMs) {
  // A name that cannot be a service's is reported without touching the network.
  if (!isServiceName(service)) {
    ServerFault fault;
    fault.kind = ServerFault::Kind::BadName;
    fault.place.service = service;
    return fault;
  }
  PGconn* conn = connectVerbose(service, waitedMs);
  const ServerFault fault = faultOf(service, conn);
  // The attempt is closed once its fault is read; nothing from it outlives this call.
  PQfinish(conn);
  return fault;
}

namespace {

// A fault's cause and the clerk's step.
struct Told {
  QString cause;
  QString step;
};

Told toldOf(const ServerFault& f, ServerFault::Reader reader) {
  using Kind = ServerFault::Kind;
  // f.place.named() is put into every text, so each message says which server it means.
  const QString server = QStringLiteral("il server dell'archivio (%1)").arg(f.place.named());
  // The same text with a capital first letter, for when it opens a sentence.
  const QString Server = u'I' + server.mid(1);
  const bool clerk = reader == ServerFault::Reader::Clerk;
  const QString user = QStringLiteral("\"%1\"").arg(f.user);
  // The clerk reads "user", the administrator "role", for the same server account.
  const QString ofUser = (clerk ? QStringLiteral("dell'utente ") : QStringLiteral("del ruolo ")) + user;
  const QString who = kWhoLooksAfter;
  switch (f.kind) {
    case Kind::BadName:
      return {
          QStringLiteral("Il nome del servizio dell'archivio scritto in PELORIN.INI (sezione ARCHIVIO, voce "
                         "SERVIZIO), \"%1\", non è valido: può contenere solo lettere, cifre, trattini (-), "
                         "trattini bassi (_) e punti (.).")
              .arg(f.place.service),
          QStringLiteral("Correggerlo in PELORIN.INI.")};
    case Kind::ServiceUnknown:
      return {
          QStringLiteral("Il servizio \"%1\" dell'archivio, scritto in PELORIN.INI (sezione ARCHIVIO, voce "
                         "SERVIZIO), non è definito in nessun file dei servizi (%2).")
              .arg(f.place.service, serviceFiles().join(QStringLiteral(", "))),
          QStringLiteral(
              "Far definire il servizio su questo computer da chi gestisce il server dell'archivio, "
              "oppure correggere il nome in PELORIN.INI.")};
    case Kind::Unreachable:
      return {QStringLiteral("%1 non risponde.").arg(Server),
              QStringLiteral("Verificare il collegamento alla rete; se il problema si ripete, %1.").arg(who)};
    case Kind::NotAccepting:
      return {QStringLiteral("In questo momento %1 non accetta collegamenti (si sta avviando o arrestando).")
                  .arg(server),
              QStringLiteral("Riprovare tra qualche minuto; se il problema si ripete, %1.").arg(who)};
    case Kind::Busy:
      return {QStringLiteral("In questo momento %1 non accetta altri collegamenti (troppi utenti collegati).")
                  .arg(server),
              QStringLiteral("Riprovare più tardi; se il problema si ripete, %1.").arg(who)};
    case Kind::PasswordMissing:
      return {
          QStringLiteral("Per %1 %2, %3 chiede una password che su questo computer non è stata registrata.")
              .arg(clerk ? QStringLiteral("l'utente") : QStringLiteral("il ruolo"), user, server),
          QStringLiteral("Per farla registrare nel file delle password, %1.").arg(who)};
    case Kind::PasswordFileOpen:
      return {
          QStringLiteral("%1 chiede la password %2, ma il file delle password di questo computer (%3) non "
                         "viene letto, perché anche altri utenti del computer possono leggerlo.")
              .arg(Server, ofUser, f.passwordFile),
          QStringLiteral("Per renderlo leggibile solo dal suo proprietario, %1.").arg(who)};
    case Kind::PasswordRefused:
      return {
          QStringLiteral("%1 ha rifiutato la password %2.").arg(Server, ofUser),
          QStringLiteral("Per farla correggere nel file delle password di questo computer, %1.").arg(who)};
    case Kind::AccessRefused:
      return {QStringLiteral("%1 non ammette l'accesso %2 da questo computer.").arg(Server, ofUser),
              QStringLiteral("Per avere l'accesso, %1.").arg(who)};
    case Kind::DatabaseMissing:
      return {
          QStringLiteral("Sul server dell'archivio (%1) non esiste il database dell'archivio%2.")
              .arg(f.place.named(),
                   f.place.database.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(f.place.database)),
          QStringLiteral("Per far correggere il servizio o creare il database, %1.").arg(who)};
    // Other leaves the switch, so it falls through to the general text below.
    case Kind::Other: break;
  }
  return {QStringLiteral("Il collegamento con %1 non è riuscito.").arg(server),
          QStringLiteral("Riprovare; se il problema si ripete, %1.").arg(who)};
}

}  // namespace

QString ServerFault::cause(Reader reader) const { return toldOf(*this, reader).cause; }

QString ServerFault::text() const {
  const Told told = toldOf(*this, Reader::Clerk);
  // The cause and the step are joined by a single '\r'.
  return told.cause + u'\r' + told.step;
}

// A connection without a libpq handle gives false, because optionOf then finds no password.
bool servicePasswordUsed(const QSqlDatabase& db) { return passwordFromService(serverHandle(db)); }

QString servicePasswordWarning(const QString& service) {
  return QStringLiteral(
             "Attenzione: il servizio \"%1\" contiene la password (voce password=) nel file dei servizi, "
             "che altri possono leggere. La password va nel file delle password (~/.pgpass), leggibile "
             "solo dal suo proprietario: toglierla dal file dei servizi.")
      .arg(service);
}

}  // namespace pelorin
