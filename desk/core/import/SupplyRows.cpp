#include "desk/core/import/SupplyRows.h"

#include <QSqlError>
#include <QStringList>

#include <utility>

#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/import/SupplyReaders.h"

namespace pelorin {

namespace {

QString insertStatement(const QString& table, FieldLayout layout) {
  QStringList columns{QStringLiteral("ID_PACCHETTO")};
  for (const FieldSpec& field : layout) columns.append(QString::fromLatin1(field.column));
  QStringList marks;
  for (qsizetype i = 0; i < columns.size(); ++i) marks.append(QStringLiteral("?"));
  return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
      .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

}  // namespace

SupplyRows::SupplyRows(const QSqlDatabase& db, qint64 supplyId)
    : db_(db), supplyId_(supplyId), orvelInsert_(db), orvelUpdate_(db) {}

Outcome SupplyRows::prepare() {
  if (!orvelInsert_.prepareInsert(QStringLiteral("INSERT INTO ORVEL (ID_PACCHETTO, PROTOCOLLO, DESCRIZIONE, "
                                                 "PATH) VALUES (?, ?, ?, ?)"),
                                  QStringLiteral("ID_ORVEL")))
    return Outcome::failure(archiveFailureMessage(orvelInsert_.lastError()));
  if (!orvelUpdate_.prepare(QStringLiteral("UPDATE ORVEL SET PROTOCOLLO = ?, DESCRIZIONE = ?, PATH = ? "
                                           "WHERE ID_ORVEL = ?")))
    return Outcome::failure(archiveFailureMessage(orvelUpdate_.lastError()));
  // Without SQLite's own connection the archive cannot be reached, damaged or not: the
  // clerk is not sent to repair a sound file.
  sqlite3* handle = sqliteHandle(db_);
  if (!handle)
    return Outcome::failure(
        archiveFailureMessage(QSqlError(QString(), QString(), QSqlError::ConnectionError)));
  const std::pair<RowStatement*, QString> rows[] = {
      {&uiu_, insertStatement(QStringLiteral("UIU"), censusLayout())},
      {&dm_, insertStatement(QStringLiteral("DM"), polygonLayout())},
      {&sc_, insertStatement(QStringLiteral("SC"), sheetLayout())},
  };
  for (const auto& [statement, sql] : rows)
    if (Outcome prepared = statement->prepare(handle, sql); !prepared) return prepared;
  return Outcome::success();
}

Outcome SupplyRows::document(const QString& protocol, const QString& description, const QString& path) {
  const QString key = protocol.toUpper();
  const auto found = documents_.constFind(key);
  if (found != documents_.cend()) {
    orvelUpdate_.bindValue(0, protocol);
    orvelUpdate_.bindValue(1, description);
    orvelUpdate_.bindValue(2, path);
    orvelUpdate_.bindValue(3, *found);
    if (!orvelUpdate_.exec()) return Outcome::failure(archiveFailureMessage(orvelUpdate_.lastError()));
    return Outcome::success();
  }
  orvelInsert_.bindValue(0, supplyId_);
  orvelInsert_.bindValue(1, protocol);
  orvelInsert_.bindValue(2, description);
  orvelInsert_.bindValue(3, path);
  if (!orvelInsert_.exec()) return Outcome::failure(archiveFailureMessage(orvelInsert_.lastError()));
  documents_.insert(key, orvelInsert_.insertedKey());
  return Outcome::success();
}

}  // namespace pelorin
