#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/ServerSchema.h"
#include "desk/core/archive/ServerService.h"
#include "desk/core/archive/ServerSettings.h"
#include "desk/core/frame/ComuniList.h"
#include "support/TestApp.h"

namespace pelorin::test {

namespace {

QAtomicInt serial;
// The service the run's server file names: the server's own database, as its superuser.
const QString kServerService = QStringLiteral("pelorin_test_server");

// The lines of one section of a service file, `dbname` left out; nothing when absent.
QStringList sectionLines(const QByteArray& file, const QString& section) {
  QStringList lines;
  bool inside = false;
  for (const QByteArray& raw : file.split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.startsWith(u'[')) {
      inside = line == u'[' + section + u']';
    } else if (inside && !line.isEmpty() && !line.startsWith(QStringLiteral("dbname"))) {
      lines << line;
    }
  }
  return lines;
}

}  // namespace

QString serverSchemaFile() { return QStringLiteral(PELORIN_SERVER_SCHEMA_SQL); }

TestServer::TestServer() {
  ensureApplication();
  const int n = serial.fetchAndAddRelaxed(1);
  prefix_ = QStringLiteral("pelorin-test-server-%1").arg(n);
  database_ = QStringLiteral("pelorin_t%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
  hadServiceFile_ = qEnvironmentVariableIsSet("PGSERVICEFILE");
  previousServiceFile_ = qgetenv("PGSERVICEFILE");
  if (!dir_.isValid()) error_ = QStringLiteral("no temporary folder");
  if (ok() && !writeServiceFile(QStringLiteral(PELORIN_TEST_SERVER_SERVICES))) return;
  if (ok()) qputenv("PGSERVICEFILE", QFile::encodeName(serviceFile_));
  QFile list(comuniList());
  if (ok() && !(list.open(QIODevice::WriteOnly) &&
                list.write("belfiore;nome;sigla;cap\nH501;Roma;RM;00118\nF205;Milano;MI;20121\n"
                           "A944;Bologna;BO;40121\nL219;Torino;TO;10121\n") > 0))
    error_ = QStringLiteral("the municipality list could not be written");
  list.close();
  if (ok() && admin(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(database_))) created_ = true;
  if (!ok()) ADD_FAILURE() << error_.toStdString();
}

TestServer::~TestServer() {
  for (const QString& name : std::as_const(connections_)) {
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
  }
  // FORCE: a connection a test left open (a second desk, say) does not keep it.
  if (created_ && !admin(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(database_)))
    ADD_FAILURE() << error_.toStdString();
  if (hadServiceFile_)
    qputenv("PGSERVICEFILE", previousServiceFile_);
  else
    qunsetenv("PGSERVICEFILE");
}

bool TestServer::writeServiceFile(const QString& serverFile) {
  QFile in(serverFile);
  const QStringList server =
      in.open(QIODevice::ReadOnly) ? sectionLines(in.readAll(), kServerService) : QStringList();
  serverLines_ = server;
  services_ = {{service(), {QStringLiteral("dbname=") + database_}}};
  if (server.isEmpty()) {
    error_ = QStringLiteral(
                 "The test server is not running: %1 names no server. ctest starts it (fixture "
                 "archive_server); by hand: bash scripts/test-archive-server.sh start <build folder>")
                 .arg(serverFile);
    return false;
  }
  serviceFile_ = dir_.filePath(QStringLiteral("pg_service.conf"));
  return writeServices();
}

// The server's own service, then the test's, each from the server's lines with its own
// in place of those of the same key.
bool TestServer::writeServices() {
  QString body = QStringLiteral("[%1]\n%2\ndbname=postgres\n").arg(kServerService, serverLines_.join(u'\n'));
  for (const auto& [name, own] : std::as_const(services_)) {
    QStringList lines = own;
    for (const QString& line : std::as_const(serverLines_)) {
      const QString key = line.section(u'=', 0, 0).trimmed();
      bool replaced = false;
      for (const QString& o : own) replaced = replaced || o.section(u'=', 0, 0).trimmed() == key;
      if (!replaced) lines.prepend(line);
    }
    body += QStringLiteral("[%1]\n%2\n").arg(name, lines.join(u'\n'));
  }
  QFile out(serviceFile_);
  if (!out.open(QIODevice::WriteOnly) || out.write(body.toUtf8()) != body.toUtf8().size()) {
    error_ = QStringLiteral("the service file could not be written: %1").arg(serviceFile_);
    return false;
  }
  return true;
}

// A statement on the server's own database, through a connection of its own.
bool TestServer::admin(const QString& sql) {
  const QString name = prefix_ + QStringLiteral("-admin");
  bool done = false;
  {
    QSqlDatabase server = addServiceConnection(kServerService, name);
    if (const QSqlError refused = openServerConnection(server); refused.isValid()) {
      error_ = QStringLiteral("The test server cannot be reached: %1").arg(refused.text());
    } else if (QSqlQuery q(server); !q.exec(sql)) {
      error_ = QStringLiteral("%1: %2").arg(sql, q.lastError().text());
    } else {
      done = true;
    }
    server.close();
  }
  QSqlDatabase::removeDatabase(name);
  return done;
}

QSqlDatabase TestServer::db() {
  const QString name = prefix_ + QStringLiteral("-main");
  if (connections_.contains(name)) return QSqlDatabase::database(name);
  connections_ << name;
  QSqlDatabase d = addServiceConnection(service(), name);
  if (const QSqlError refused = openServerConnection(d); refused.isValid())
    ADD_FAILURE() << "service archivio: " << refused.text().toStdString();
  return d;
}

QSqlDatabase TestServer::connect() {
  const QString name = prefix_ + QStringLiteral("-%1").arg(connections_.size());
  connections_ << name;
  QSqlDatabase d = addServiceConnection(service(), name);
  if (const QSqlError refused = openServerConnection(d); refused.isValid())
    ADD_FAILURE() << "service archivio: " << refused.text().toStdString();
  return d;
}

// libpq reads the first section of a name only: a service named again is replaced.
bool TestServer::addService(const QString& name, const QStringList& lines) {
  const auto named = std::find_if(services_.begin(), services_.end(),
                                  [&name](const auto& service) { return service.first == name; });
  if (named != services_.end())
    named->second = lines;
  else
    services_.append({name, lines});
  return writeServices();
}

bool TestServer::addServiceThrough(const QString& name, const QString& host, int port,
                                   const QStringList& lines) {
  return addService(name, QStringList{QStringLiteral("dbname=") + database_, QStringLiteral("host=") + host,
                                      QStringLiteral("port=%1").arg(port)} +
                              lines);
}

bool TestServer::changeService(const QStringList& lines) {
  QStringList own{QStringLiteral("dbname=") + database_};
  own << lines;
  services_[0].second = own;
  return writeServices();
}

bool TestServer::asSuperuser(const QString& sql) {
  if (admin(sql)) return true;
  ADD_FAILURE() << error_.toStdString();
  return false;
}

QString TestServer::serverFolder() const {
  for (const QString& line : serverLines_)
    if (line.section(u'=', 0, 0).trimmed() == QLatin1String("host")) return line.section(u'=', 1).trimmed();
  return {};
}

int TestServer::serverPort() const {
  for (const QString& line : serverLines_)
    if (line.section(u'=', 0, 0).trimmed() == QLatin1String("port"))
      return line.section(u'=', 1).trimmed().toInt();
  return 5432;
}

QString TestServer::comuniList() const { return dir_.filePath(QStringLiteral("comuni.csv")); }

bool makeServerArchive(QSqlDatabase db, const QString& comuniList) {
  ArchiveTransaction making(db);
  if (!making.begin()) {
    ADD_FAILURE() << making.error().text().toStdString();
    return false;
  }
  QString why;
  if (const QSqlError e = createServerTables(db); e.isValid())
    why = e.text();
  else if (const Outcome filled = insertComuni(db, comuniList); !filled)
    why = filled.message;
  else if (making.commit() != ArchiveWrite::Done)
    why = making.error().text();
  if (why.isEmpty()) return true;
  ADD_FAILURE() << "the archive was not made on the server: " << why.toStdString();
  return false;
}

bool TestServer::makeArchive() { return makeServerArchive(db(), comuniList()); }

// Without values the statement is run as it stands: the server prepares no CREATE or
// ALTER, and Qt's driver prepares every statement it is asked to.
bool TestServer::exec(const QString& sql, const QVariantList& values) {
  QSqlQuery q(db());
  bool done = values.isEmpty() || q.prepare(sql);
  for (const QVariant& v : values) q.addBindValue(v);
  done = done && (values.isEmpty() ? q.exec(sql) : q.exec());
  if (!done) ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
  return done;
}

QVariant TestServer::value(const QString& sql, const QVariantList& values) {
  QSqlQuery q(db());
  bool done = q.prepare(sql);
  for (const QVariant& v : values) q.addBindValue(v);
  done = done && q.exec();
  if (!done) ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
  return done && q.next() ? q.value(0) : QVariant();
}

int TestServer::count(const QString& table) {
  return value(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
}

}  // namespace pelorin::test
