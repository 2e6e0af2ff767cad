#include "desk/core/archive/ServerSettings.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QStringList>
#include <QSysInfo>

#include "desk/core/archive/ArchiveWaits.h"
#include "desk/core/archive/ConnectionState.h"
#include "desk/core/archive/ServerService.h"

namespace pelorin {

namespace {

// The bounds of the network waits, by libpq's keys. What libpq reads for the service
// (ServerService.h) holds the office's: its service's keys, and PGCONNECT_TIMEOUT, libpq's
// own variable for connect_timeout.
struct Bound {
  const char* key;
  qint64 value;
};

const Bound kBounds[] = {
    {"connect_timeout", kServerConnectWait.count()},
    {"tcp_user_timeout", kServerAnswerWait.count()},
    {"keepalives_idle", kIdleProbeAfter.count()},
    {"keepalives_interval", kIdleProbeEvery.count()},
    {"keepalives_count", kIdleProbes},
};

// A value of a connection option, quoted as libpq reads it.
QString optionValue(QString value) {
  value.replace(u'\\', QLatin1String("\\\\")).replace(u'\'', QLatin1String("\\'"));
  return u'\'' + value + u'\'';
}

// The session's settings: the wait for a row another desk holds, and the server's own probes
// of this desk, so that it ends the session of a desk gone silent (and lets go of what it
// held) within the same bounds, not after hours. The server's tcp_user_timeout is left as it
// has it: with it, a desk slow to read a large result would have its session ended.
struct Setting {
  const char* name;
  QString value;
};

QList<Setting> settings() {
  return {{"lock_timeout", QString::number(kRowLockWait.count())},
          {"tcp_keepalives_idle", QString::number(kIdleProbeAfter.count())},
          {"tcp_keepalives_interval", QString::number(kIdleProbeEvery.count())},
          {"tcp_keepalives_count", QString::number(kIdleProbes)}};
}

// The program's settings of the session on `db`, open: each one the office did not set.
// What the office set for this archive (the service's options, the role's or the
// database's settings) stays; what the server's configuration gives every client does not.
// The session's time limit, whoever set it, is noted in the connection's state.
QSqlError applyServerSettings(const QSqlDatabase& db) {
  QStringList rows;
  const QList<Setting> wanted = settings();
  for (qsizetype i = 0; i < wanted.size(); ++i) rows << QStringLiteral("(CAST(? AS text), CAST(? AS text))");
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.prepare(QStringLiteral("SELECT count(set_config(s.name, v.value, false)), "
                                "current_setting('statement_timeout') FROM pg_catalog.pg_settings s "
                                "JOIN (VALUES %1) AS v(name, value) ON v.name = s.name "
                                "WHERE s.source NOT IN ('client', 'database', 'user', 'database user')")
                     .arg(rows.join(QStringLiteral(", ")))))
    return q.lastError();
  for (const Setting& s : wanted) {
    q.addBindValue(QString::fromLatin1(s.name));
    q.addBindValue(s.value);
  }
  if (!q.exec() || !q.next()) return q.lastError();
  if (ConnectionState* state = connectionState(db)) state->setTimeLimit(q.value(1).toString());
  q.finish();
  return {};
}

}  // namespace

QString sessionName() {
  QString program = QCoreApplication::applicationName();
  if (program.isEmpty()) program = QStringLiteral("PELORIN");
  return program + u' ' + QSysInfo::machineHostName();
}

QString serviceConnectOptions(const QString& service) {
  const ServiceReading reading = readService(service);
  QStringList options{QStringLiteral("service=") + service};
  for (const Bound& b : kBounds)
    if (!reading.sets(QLatin1String(b.key)))
      options << QStringLiteral("%1=%2").arg(QLatin1String(b.key)).arg(b.value);
  // libpq's own fallback: taken only where neither the service nor PGAPPNAME names the session.
  options << QStringLiteral("fallback_application_name=") + optionValue(sessionName());
  return options.join(u' ');
}

QSqlDatabase addServiceConnection(const QString& service, const QString& connectionName) {
  if (!isServiceName(service)) return QSqlDatabase();
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
  // Qt hands the options to libpq as they stand (';' read as a blank): hence the plain name.
  if (db.isValid()) db.setConnectOptions(serviceConnectOptions(service));
  return db;
}

QSqlError openServerConnection(QSqlDatabase db) {
  if (!db.open()) return db.lastError();
  if (const QSqlError refused = applyServerSettings(db); refused.isValid()) {
    db.close();
    return refused;
  }
  return {};
}

}  // namespace pelorin
