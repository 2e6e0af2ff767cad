#include "desk/core/archive/ServerService.h"

#include <libpq-fe.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <pwd.h>
#include <unistd.h>

namespace pelorin {

bool isServiceName(const QString& name) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]+$"));
  return plain.match(name).hasMatch();
}

namespace {

// The home folder as this libpq (15 and later) finds it: HOME, else the account's.
QString homeFolder() {
  if (const QString home = qEnvironmentVariable("HOME"); !home.isEmpty()) return home;
  if (const passwd* account = getpwuid(geteuid()); account && account->pw_dir)
    return QFile::decodeName(account->pw_dir);
  return {};
}

}  // namespace

QStringList serviceFiles() {
  QStringList files;
  if (const QString named = qEnvironmentVariable("PGSERVICEFILE"); !named.isEmpty())
    files << named;
  else if (const QString home = homeFolder(); !home.isEmpty())
    files << QDir(home).filePath(QStringLiteral(".pg_service.conf"));
  const QString sysconf = qEnvironmentVariable("PGSYSCONFDIR", QStringLiteral(PELORIN_PG_SYSCONFDIR));
  files << QDir(sysconf).filePath(QStringLiteral("pg_service.conf"));
  return files;
}

ServiceReading readService(const QString& name) {
  ServiceReading reading;
  const QByteArray service = name.toUtf8();
  // "-" is no network address: libpq stops when it would look the address up, every option
  // read. The password given keeps it off the password file, whose faults it prints.
  const char* keys[] = {"service", "hostaddr", "password", nullptr};
  const char* values[] = {service.constData(), "-", "-", nullptr};
  PGconn* conn = PQconnectStartParams(keys, values, 0);
  if (!conn) return reading;
  if (PQconninfoOption* options = PQconninfo(conn)) {
    for (const PQconninfoOption* o = options; o->keyword; ++o) {
      const QLatin1String key(o->keyword);
      if (o->val && *o->val && key != QLatin1String("hostaddr") && key != QLatin1String("password"))
        reading.values.insert(key, QString::fromUtf8(o->val));
    }
    PQconninfoFree(options);
  }
  // libpq takes its defaults (a port, an SSL mode, ...) together with the service: with no
  // value at all, it read neither.
  reading.read = !reading.values.isEmpty();
  if (!reading.read) reading.libpqText = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
  PQfinish(conn);
  return reading;
}

}  // namespace pelorin
