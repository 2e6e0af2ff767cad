#pragma once
// The roles an office gives its clerks on the archive's server, made on the test run's server
// for one test: each a login of its own (the server lets it in without a password on its own
// socket), reached by a service of the test's file named as the role's part. At the end they
// are dropped, with whatever they own or were granted in the test's database.
//
//   OfficeRoles roles(server, {"titolare", "impiegato"});
//   ASSERT_TRUE(roles.ok());
//   server.exec("GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + roles.name("impiegato"));
//   QSqlDatabase clerk = roles.connect("impiegato");

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>

#include "desk/core/archive/ConnectionState.h"
#include "desk/core/archive/ServerConnection.h"
#include "desk/core/archive/ServerSettings.h"
#include "support/TestServer.h"

namespace pelorin::test {

class OfficeRoles {
 public:
  OfficeRoles(TestServer& server, const QStringList& parts) : server_(server), parts_(parts) {
    for (const QString& part : parts_) {
      made_ << name(part);
      ok_ = ok_ && server_.asSuperuser(QStringLiteral("CREATE ROLE %1 LOGIN").arg(name(part))) &&
            server_.addService(part, {QStringLiteral("user=") + name(part),
                                      QStringLiteral("dbname=") + server_.databaseName()});
    }
  }
  ~OfficeRoles() {
    for (const QString& connection : connections_) {
      QSqlDatabase::database(connection, false).close();
      QSqlDatabase::removeDatabase(connection);
    }
    if (made_.isEmpty()) return;
    server_.exec(QStringLiteral("DROP OWNED BY %1").arg(made_.join(QStringLiteral(", "))));
    server_.asSuperuser(QStringLiteral("DROP ROLE IF EXISTS %1").arg(made_.join(QStringLiteral(", "))));
  }
  OfficeRoles(const OfficeRoles&) = delete;
  OfficeRoles& operator=(const OfficeRoles&) = delete;

  bool ok() const { return ok_; }
  // The role's name on the server, unique to the test; its service is `part` itself.
  QString name(const QString& part) const { return server_.databaseName() + u'_' + part; }
  // A connection as the program makes it, through the role's service, placed as the desk's
  // archive places its own (the texts name its service and host).
  QSqlDatabase connect(const QString& part) {
    const QString connection =
        QStringLiteral("%1-%2-%3").arg(server_.databaseName(), part).arg(connections_.size());
    connections_ << connection;
    QSqlDatabase db = addServiceConnection(part, connection);
    if (const QSqlError refused = openServerConnection(db); refused.isValid())
      ADD_FAILURE() << part.toStdString() << ": " << refused.text().toStdString();
    else if (ConnectionState* state = connectionState(db))
      state->setPlace(serverPlaceOf(db, part));
    return db;
  }

 private:
  TestServer& server_;
  QStringList parts_;
  QStringList made_;
  QStringList connections_;
  bool ok_ = true;
};

}  // namespace pelorin::test
