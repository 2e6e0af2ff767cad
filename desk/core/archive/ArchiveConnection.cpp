/*
 * Tells whether a server connection is lost, and connects it again at most once, and only before a
 * statement outside a transaction. readyForStatement is the gate before each statement: it refuses
 * a connection kept closed or lost inside a transaction, and otherwise calls reconnectArchive.
 * reconnectArchive reopens the connection, turns the verbose error texts back on, runs the
 * archive's afterReconnect and logs the outcome. serverEndedSession reads unread input without
 * blocking, so that a shutdown notice's code is caught before a statement is sent. The
 * per-connection state (transaction, kept closed) is reached through connectionState(db).
 */
#include "desk/core/archive/ArchiveConnection.h"

#include <libpq-fe.h>
#include <poll.h>

#include "desk/core/archive/ArchiveErrorCode.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveHandles.h"
#include "desk/core/archive/ServerCauses.h"
#include "desk/core/archive/ServerSettings.h"

namespace pelorin {

bool connectionLost(const QSqlDatabase& db, const QSqlError& error) {
  if (!isServer(db)) return false;
  const QString state = error.nativeErrorCode();
  // Class 08 is PostgreSQL's connection-exception class; 57P01, 57P02 and 57P03 are its shutdown
  // and cannot-connect-now codes.
  if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
      state == QLatin1String("57P02") || state == QLatin1String("57P03"))
    return true;
  // libpq's own failures carry no code: the connection tells.
  if (!db.isOpen()) return true;
  // A missing handle counts as lost, as does a connection that libpq marks CONNECTION_BAD.
  const PGconn* conn = serverHandle(db);
  return !conn || PQstatus(conn) == CONNECTION_BAD;
}

bool lostConnectionIsCause(const QSqlDatabase& db, const QSqlError& error) {
  const QString state = error.nativeErrorCode();
  // A server error of another class, such as disk full (53100), keeps its own cause even though
  // the connection went with it. A codeless driver error, or one of class 08 or 57, makes the loss
  // the cause.
  return connectionLost(db, error) && (!isServerError(error) || state.startsWith(QLatin1String("08")) ||
                                       state.startsWith(QLatin1String("57")));
}

namespace {

// Words the server sends while no statement runs reach libpq's notice receiver, not a
// result: its FATAL's code (the shutdown notice) is kept from there, the notice passed on.
struct LastWords {
  // The receiver installed before; every notice is still passed to it, so nothing the driver
  // expects is lost.
  PQnoticeReceiver before = nullptr;
  QString state;
};

void hearLastWords(void* arg, const PGresult* notice) {
  auto* words = static_cast<LastWords*>(arg);
  const char* severity = PQresultErrorField(notice, PG_DIAG_SEVERITY_NONLOCALIZED);
  const char* state = PQresultErrorField(notice, PG_DIAG_SQLSTATE);
  // Only FATAL or PANIC notices overwrite the code, so the last such notice read wins.
  if (severity && state && (qstrcmp(severity, "FATAL") == 0 || qstrcmp(severity, "PANIC") == 0))
    words->state = QString::fromLatin1(state);
  // libpq's own receiver, which Qt's driver keeps, reads no argument.
  if (words->before) words->before(nullptr, notice);
}

}  // namespace

bool serverEndedSession(const QSqlDatabase& db, QString* state) {
  if (!isServer(db)) return false;
  // A closed connection or a missing handle counts as ended, with `state` left untouched.
  if (!db.isOpen()) return true;
  PGconn* conn = serverHandle(db);
  if (!conn) return true;
  LastWords words;
  // `words` lives on this stack, so the earlier receiver must be put back before returning;
  // otherwise libpq would call into a dead object.
  words.before = PQsetNoticeReceiver(conn, hearLastWords, &words);
  bool ended = false;
  // The last words come first, the closed socket after them: read while anything waits.
  for (int reads = 0; reads < 8; ++reads) {
    const bool read = PQconsumeInput(conn) != 0;
    PQisBusy(conn);  // parses what was read: the last words reach the receiver
    if (!read || PQstatus(conn) == CONNECTION_BAD) {
      ended = true;
      break;
    }
    pollfd waiting{PQsocket(conn), POLLIN, 0};
    if (waiting.fd < 0) {
      ended = true;
      break;
    }
    if (::poll(&waiting, 1, 0) <= 0) break;
  }
  PQsetNoticeReceiver(conn, words.before, nullptr);
  // The code is written only when the session ended, so on a live connection the caller's value
  // stays as it was.
  if (ended && state) *state = words.state;
  return ended;
}

QSqlError connectionClosedError(const QString& state) {
  return QSqlError(QStringLiteral("connessione chiusa"), QString(), QSqlError::ConnectionError,
                   state.isEmpty() ? QStringLiteral("08003") : state);
}

void keepCodesInTexts(const QSqlDatabase& db) {
  if (PGconn* conn = serverHandle(db)) PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
}

bool cutByTimeLimit(const QSqlDatabase& db, const QString& state) {
  if (state != QLatin1String("57014") || !isServer(db)) return false;
  const ConnectionState* connection = connectionState(db);
  // 57014 is a cancelled statement; it counts as the time limit only when this session has one.
  return connection && connection->hasTimeLimit();
}

QSqlError withLostConnectionCode(const QSqlDatabase& db, const QSqlError& error) {
  // The time-limit case comes first and applies even when the error already has a code. After it,
  // any error with a code, or on a live connection, is returned as it is.
  if (error.isValid() && cutByTimeLimit(db, error.nativeErrorCode()))
    return QSqlError(error.driverText(), error.databaseText(), error.type(), serverTimeLimitCode());
  if (!error.isValid() || !error.nativeErrorCode().isEmpty() || !connectionLost(db, error)) return error;
  // The last code in the text wins. For example, a text ending "FATALE:  57P01: ..." gives 57P01;
  // a lost connection with no code in its text gets 08006, or the silent-server code.
  const QString told = serverCodeInText(error.databaseText());
  const QString lost = serverSilent(error) ? serverSilentCode() : QStringLiteral("08006");
  return QSqlError(error.driverText(), error.databaseText(), QSqlError::ConnectionError,
                   told.isEmpty() ? lost : told);
}

// The steps after a reconnect run statements of their own: one that finds the new session
// gone too fails, and is not connected again inside the first reconnect.
QSqlError reconnectArchive(QSqlDatabase db) {
  // Statements run by afterReconnect pass through readyForStatement again; this guard makes a
  // second loss fail with 08003 instead of recursing. Done resets it on every return.
  static thread_local bool reconnecting = false;
  if (reconnecting) return connectionClosedError();
  reconnecting = true;
  struct Done {
    ~Done() { reconnecting = false; }
  } done;
  const QString where = QStringLiteral(" (%1)").arg(placeOf(db).text());
  db.close();
  if (const QSqlError failed = openServerConnection(db); failed.isValid()) {
    // Code 08001 makes the texts tell this as "impossibile collegarsi" with the network step.
    const QSqlError lost(failed.driverText(), failed.databaseText(), QSqlError::ConnectionError,
                         QStringLiteral("08001"));
    logArchiveError(lost, QStringLiteral("Collegamento con il server dell'archivio non ripreso") + where);
    return lost;
  }
  // Error verbosity belongs to each libpq connection, and the new connection starts with the
  // default, so it is set again here.
  keepCodesInTexts(db);
  if (const ConnectionState* state = connectionState(db)) {
    if (const QSqlError refused = state->afterReconnect(db); refused.isValid()) {
      logArchiveError(
          refused, QStringLiteral("Collegamento con il server dell'archivio ripreso, ma rifiutato") + where);
      // Closed again, so the next statement tries another reconnect if one is still allowed.
      db.close();
      return refused;
    }
  }
  logArchiveError({}, QStringLiteral("Collegamento con il server dell'archivio ripreso") + where);
  return {};
}

bool mayConnectAgain(const QSqlDatabase& db) { return !transactionOpen(db) && !keptClosed(db); }

bool readyForStatement(const QSqlDatabase& db, QSqlError* error) {
  if (keptClosed(db)) {
    *error = connectionClosedError();
    return false;
  }
  // An open connection is taken as ready without testing it. A file archive never reconnects, but
  // it is still refused while kept closed.
  if (db.isOpen() || !isServer(db)) return true;
  if (!mayConnectAgain(db)) {
    *error = connectionClosedError();
    return false;
  }
  *error = reconnectArchive(db);
  return !error->isValid();
}

void keepConnectionClosed(QSqlDatabase db) {
  // Closed first, then flagged, so readyForStatement refuses it until allowReconnect.
  db.close();
  if (ConnectionState* state = connectionState(db)) state->keepClosed(true);
}

void allowReconnect(const QSqlDatabase& db) {
  if (ConnectionState* state = connectionState(db)) state->keepClosed(false);
}

}  // namespace pelorin
