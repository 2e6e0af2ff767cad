#pragma once
// A fresh database on the test run's PostgreSQL server (scripts/test-archive-server.sh,
// started by the archive_server fixture of ctest) for one test: its own service file in
// the test's temporary folder, with the service "archivio" naming that database,
// PGSERVICEFILE pointing at it while the object lives; the database dropped at the end.
// A server that cannot be reached fails the test with libpq's text, never skips it.
//
//   pelorin::test::TestServer server;
//   ASSERT_TRUE(server.ok()) << server.error();
//   ASSERT_TRUE(server.makeArchive());
//   QSqlDatabase db = server.db();

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>

namespace pelorin::test {

// The server structure script of the source tree.
QString serverSchemaFile();

// The archive's tables made on the open connection `db` and COMUNI filled from the
// municipality list `comuniList`, in one transaction. Fails the test otherwise.
bool makeServerArchive(QSqlDatabase db, const QString& comuniList);

class TestServer {
 public:
  TestServer();
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  bool ok() const { return error_.isEmpty(); }
  const QString& error() const { return error_; }

  // The service naming the test's database, and the file that defines it.
  static QString service() { return QStringLiteral("archivio"); }
  // The run's role that logs in only with its password (scripts/test-archive-server.sh).
  static QString passwordRole() { return QStringLiteral("pelorin_chiave"); }
  static QString rolePassword() { return QStringLiteral("prova-chiave"); }
  // Adds to the test's service file a service `name` reaching the run's server as
  // "archivio" does, with `lines` ("key=value") in place of the keys they name; a service of
  // that name already there is replaced.
  bool addService(const QString& name, const QStringList& lines);
  // The same, the service reaching the test's database through `host` and `port` (a proxy or
  // a network before the server).
  bool addServiceThrough(const QString& name, const QString& host, int port, const QStringList& lines = {});
  // Rewrites the service "archivio" the same way (a desk's service changed under it).
  bool changeService(const QStringList& lines);
  // The superuser's statement on the server's own database (pg_terminate_backend, say).
  bool asSuperuser(const QString& sql);
  const QString& serviceFile() const { return serviceFile_; }
  // The lines of the service "archivio" as the file holds them (a copy of it elsewhere).
  QStringList serviceLines() const {
    return serverLines_ + QStringList{QStringLiteral("dbname=") + database_};
  }
  // The run's server: the folder of its unix socket and its port (a proxy before it).
  QString serverFolder() const;
  int serverPort() const;
  const QString& databaseName() const { return database_; }
  // The test's own temporary folder (the service file lies in it).
  QString folder() const { return dir_.path(); }

  // The test's connection through the service, opened on first use.
  QSqlDatabase db();
  // Another open connection through the service (a second desk, say); closed at the end.
  QSqlDatabase connect();

  // The archive's tables made from the server structure and COMUNI filled from a list of
  // four municipalities (Roma H501 first), in one transaction. Fails the test otherwise.
  bool makeArchive();
  // The municipality list makeArchive reads.
  QString comuniList() const;

  // Small fixture helpers on db(), as TestArchive has: a statement with positional values
  // (fails the test on error), the first column of the first row, the rows of a table.
  bool exec(const QString& sql, const QVariantList& values = {});
  QVariant value(const QString& sql, const QVariantList& values = {});
  int count(const QString& table);

 private:
  bool writeServiceFile(const QString& serverFile);
  bool writeServices();
  bool admin(const QString& sql);

  QTemporaryDir dir_;
  QString database_;
  QString serviceFile_;
  QStringList serverLines_;                      // the run's server, without dbname
  QList<QPair<QString, QStringList>> services_;  // the test's services after the server's
  QString prefix_;
  QStringList connections_;
  QByteArray previousServiceFile_;
  bool hadServiceFile_ = false;
  bool created_ = false;
  QString error_;
};

}  // namespace pelorin::test
