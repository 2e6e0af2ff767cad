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

// The keys of the service's sections in the file; false when the file defines no such
// service (or cannot be read).
bool fileDefines(const QString& path, const QString& service, QStringList* keys = nullptr) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  const QByteArray header = '[' + service.toUtf8() + ']';
  bool defined = false;
  bool inside = false;
  while (!f.atEnd()) {
    const QByteArray line = f.readLine().trimmed();
    if (line.startsWith('[')) {
      inside = line == header;
      defined = defined || inside;
    } else if (inside && keys && line.contains('=') && !line.startsWith('#')) {
      *keys << QString::fromUtf8(line.left(line.indexOf('=')).trimmed());
    }
  }
  return defined;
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

QStringList serviceKeys(const QString& name) {
  QStringList keys;
  for (const QString& file : serviceFiles())
    if (fileDefines(file, name, &keys)) return keys;
  return {};
}

}  // namespace pelorin
