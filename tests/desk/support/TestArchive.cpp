#include "support/TestArchive.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/SchemaScript.h"
#include "support/TestApp.h"

namespace pelorin::test {

TestArchive::TestArchive() {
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
  const Outcome created = createArchiveFile(context_.paths.archiveFile(), schemaFile());
  if (!created) {
    error_ = created.message;
    return;
  }
  archive_ = std::make_unique<Archive>(context_.paths.archiveFile());
  const Outcome opened = archive_->open();
  if (!opened) {
    error_ = opened.message;
    return;
  }
  context_.db = archive_->database();
  tables_ = std::make_unique<ArchiveTables>(*archive_, messages);
  context_.tables = tables_.get();
}

TestArchive::~TestArchive() {
  context_.db = QSqlDatabase();
  context_.tables = nullptr;
  tables_.reset();
  archive_.reset();
}

void TestArchive::waitBriefly() {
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

bool TestArchive::exec(const QString& sql, const QVariantList& values) {
  QSqlQuery q(context_.db);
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
  return value(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt();
}

}  // namespace pelorin::test
