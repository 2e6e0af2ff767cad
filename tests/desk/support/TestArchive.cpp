#include "support/TestArchive.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>

#include "desk/core/archive/ArchiveConnection.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/SchemaScript.h"
#include "desk/core/archive/ServerSettings.h"
#include "support/CommitCutProxy.h"
#include "support/SilentNetwork.h"
#include "support/TestApp.h"

namespace pelorin::test {

std::string archiveKindName(const ::testing::TestParamInfo<ArchiveKind>& info) {
  return info.param == ArchiveKind::Server ? "Server" : "File";
}

TestArchive::TestArchive() : TestArchive(ArchiveKind::File) {}

TestArchive::TestArchive(ArchiveKind kind) : kind_(kind) {
  ensureApplication();
  ente.belfiore = QStringLiteral("H501");
  ente.denominazione = QStringLiteral("COMUNE DI ROMA");
  ente.provincia = QStringLiteral("RM");
  context_.paths.programFolder = QDir::cleanPath(dir_.filePath(QStringLiteral("PELORIN")));
  context_.ente = &ente;
  context_.messages = &messages;
  context_.shell = &shell;
  if (!dir_.isValid()) {
    error_ = QStringLiteral("no temporary folder");
    return;
  }
  if (!QDir(context_.paths.programFolder).mkpath(QStringLiteral("dati"))) {
    error_ = QStringLiteral("no program folder");
    return;
  }
  if (!(onServer() ? makeOnServer() : makeFile())) return;
  const Outcome opened = archive_->open();
  if (!opened) {
    error_ = opened.message;
    return;
  }
  setUpContext();
}

bool TestArchive::makeFile() {
  const Outcome created = createArchiveFile(context_.paths.archiveFile(), schemaFile());
  if (!created) {
    error_ = created.message;
    return false;
  }
  archive_ = std::make_unique<Archive>(context_.paths.archiveFile());
  return true;
}

bool TestArchive::makeOnServer() {
  server_ = std::make_unique<TestServer>();
  if (!server_->ok() || !server_->makeArchive()) {
    error_ = server_->ok() ? QStringLiteral("the archive was not made on the server") : server_->error();
    return false;
  }
  archive_ = std::make_unique<Archive>(Archive::Service{TestServer::service()});
  return true;
}

void TestArchive::setUpContext() {
  context_.db = archive_->database();
  tables_ = std::make_unique<ArchiveTables>(*archive_, messages);
  context_.tables = tables_.get();
}

TestArchive::~TestArchive() {
  context_.db = QSqlDatabase();
  context_.tables = nullptr;
  tables_.reset();
  archive_.reset();
  if (!secondName_.isEmpty()) {
    QSqlDatabase::database(secondName_, false).close();
    QSqlDatabase::removeDatabase(secondName_);
  }
  server_.reset();
}

namespace {
const QString kThrough = QStringLiteral("tramite");
}  // namespace

bool TestArchive::connectThrough(const QString& host, int port, const QStringList& lines) {
  if (!server_ || !server_->addServiceThrough(kThrough, host, port, lines)) {
    ADD_FAILURE() << "no service through " << host.toStdString();
    return false;
  }
  return connectByService(kThrough);
}

bool TestArchive::connectByService(const QString& service) {
  QSqlDatabase db = context_.db;
  db.close();
  db.setConnectOptions(serviceConnectOptions(service));
  if (const QSqlError error = reconnectArchive(db); error.isValid()) {
    ADD_FAILURE() << "not connected through the service " << service.toStdString() << ": "
                  << error.text().toStdString();
    return false;
  }
  return true;
}

std::unique_ptr<CommitCutProxy> TestArchive::connectThroughCommitCut() {
  if (!server_) {
    ADD_FAILURE() << "no server to cut";
    return nullptr;
  }
  return connectThroughCommitCut(server_->serverFolder(), server_->serverPort());
}

std::unique_ptr<CommitCutProxy> TestArchive::connectThroughCommitCut(const QString& serverFolder,
                                                                     int serverPort) {
  auto proxy = CommitCutProxy::make(serverFolder, serverPort);
  if (!proxy || !connectThrough(proxy->folder(), proxy->port())) return nullptr;
  return proxy;
}

std::unique_ptr<SilentNetwork> TestArchive::connectThroughSilentNetwork() {
  if (!server_) {
    ADD_FAILURE() << "no server to reach";
    return nullptr;
  }
  auto net = addServiceThroughSilentNetwork(*server_, kThrough);
  if (!net || !connectByService(kThrough)) return nullptr;
  return net;
}

QSqlDatabase TestArchive::secondConnection() {
  if (server_) return server_->connect();
  if (secondName_.isEmpty()) {
    secondName_ = QStringLiteral("second-%1").arg(reinterpret_cast<quintptr>(this));
    QSqlDatabase second = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), secondName_);
    second.setDatabaseName(context_.paths.archiveFile());
    if (!second.open()) ADD_FAILURE() << second.lastError().text().toStdString();
  }
  return QSqlDatabase::database(secondName_);
}

void TestArchive::waitBriefly() {
  if (onServer()) {
    exec(QStringLiteral("SET lock_timeout = '50ms'"));
    return;
  }
  archive_->close();
  archive_->setBusyTimeout(50);
  if (const Outcome opened = archive_->open(); !opened) ADD_FAILURE() << opened.message.toStdString();
}

QString TestArchive::folder(const QString& name) const {
  const QString path = QDir::cleanPath(dir_.filePath(name));
  QDir().mkpath(path);
  return path;
}

void TestArchive::addDocuments(int count, int supplies) {
  QSqlDatabase db = context_.db;
  ArchiveTransaction adding(db);
  adding.begin();
  QSqlQuery q(db);
  q.prepare("INSERT INTO ORVEL (ID_PACCHETTO, PROTOCOLLO, PATH) VALUES (?, ?, ?)");
  for (int i = 0; i < count; ++i) {
    q.addBindValue(1 + i % supplies);
    q.addBindValue(QStringLiteral("%1").arg(i, 9, 10, QLatin1Char('0')));
    q.addBindValue(QString(200, QLatin1Char('x')));
    q.exec();
  }
  adding.commit();
}

void TestArchive::moveKeysPastRows() {
  if (!onServer()) return;
  for (const QString& table : archiveTableNames()) {
    const QString key = context_.db.primaryIndex(table.toLower()).fieldName(0);
    exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), coalesce(max(%2), 0) + 1, false) "
                        "FROM %1")
             .arg(table.toLower(), key));
  }
}

bool TestArchive::exec(const QString& sql, const QVariantList& values) {
  QSqlQuery q(context_.db);
  if (onServer() && values.isEmpty()) {
    if (q.exec(sql)) return true;
    ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return false;
  }
  if (!q.prepare(sql)) {
    ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return false;
  }
  for (const QVariant& v : values) q.addBindValue(v);
  if (!q.exec()) {
    ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return false;
  }
  return true;
}

QVariant TestArchive::value(const QString& sql, const QVariantList& values) {
  QSqlQuery q(context_.db);
  if (!q.prepare(sql)) {
    ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return {};
  }
  for (const QVariant& v : values) q.addBindValue(v);
  if (!q.exec()) {
    ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return {};
  }
  return q.next() ? q.value(0) : QVariant();
}

int TestArchive::count(const QString& table) {
  // The server folds an unquoted name, as it made the table's.
  return value((onServer() ? QStringLiteral("SELECT count(*) FROM %1")
                           : QStringLiteral("SELECT count(*) FROM \"%1\""))
                   .arg(table))
      .toInt();
}

}  // namespace pelorin::test
