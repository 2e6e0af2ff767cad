#include "desk/core/archive/ServerService.h"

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

// libpq's home: the account's, whatever HOME says (some versions read HOME first).
QStringList userServiceFiles() {
  QStringList files;
  if (const passwd* account = getpwuid(geteuid()); account && account->pw_dir)
    files << QDir(QFile::decodeName(account->pw_dir)).filePath(QStringLiteral(".pg_service.conf"));
  const QString home = QDir(QDir::homePath()).filePath(QStringLiteral(".pg_service.conf"));
  if (!files.contains(home)) files << home;
  return files;
}

bool fileDefines(const QString& path, const QString& service) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  const QByteArray header = '[' + service.toUtf8() + ']';
  while (!f.atEnd()) {
    if (f.readLine().trimmed() == header) return true;
  }
  return false;
}

}  // namespace

QStringList serviceFiles() {
  QStringList files;
  if (const QString named = qEnvironmentVariable("PGSERVICEFILE"); !named.isEmpty())
    files << named;
  else
    files << userServiceFiles();
  const QString sysconf = qEnvironmentVariable("PGSYSCONFDIR", QStringLiteral(PELORIN_PG_SYSCONFDIR));
  files << QDir(sysconf).filePath(QStringLiteral("pg_service.conf"));
  return files;
}

bool serviceDefined(const QString& name) {
  for (const QString& file : serviceFiles())
    if (fileDefines(file, name)) return true;
  return false;
}

QSqlDatabase addServiceConnection(const QString& service, const QString& connectionName) {
  if (!isServiceName(service)) return QSqlDatabase();
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
  // Qt hands the options to libpq as they stand (';' read as a blank): hence the plain name.
  // The wait for a row another desk holds is bounded on every connection, a reconnected one
  // included: the server's own default waits without end.
  if (db.isValid())
    db.setConnectOptions(
        QStringLiteral("service=%1 options='-c lock_timeout=%2'").arg(service).arg(kRowLockWait.count()));
  return db;
}

}  // namespace pelorin
