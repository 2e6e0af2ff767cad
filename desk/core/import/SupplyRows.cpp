#include "desk/core/import/SupplyRows.h"

#include <QSqlError>
#include <QStringList>

#include <utility>

#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ServerCopy.h"
#include "desk/core/import/SupplyReaders.h"

namespace pelorin {

namespace {

// A table's rows held past this size are sent at once.
constexpr qsizetype kHeldBytes = 4 << 20;

QStringList columnsOf(FieldLayout layout) {
  QStringList columns{QStringLiteral("ID_PACCHETTO")};
  for (const FieldSpec& field : layout) columns.append(QString::fromLatin1(field.column));
  return columns;
}

QString insertStatement(const QString& table, FieldLayout layout) {
  const QStringList columns = columnsOf(layout);
  QStringList marks;
  for (qsizetype i = 0; i < columns.size(); ++i) marks.append(QStringLiteral("?"));
  return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
      .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

const QStringList& documentColumns() {
  static const QStringList columns{QStringLiteral("ID_PACCHETTO"), QStringLiteral("PROTOCOLLO"),
                                   QStringLiteral("DESCRIZIONE"), QStringLiteral("PATH")};
  return columns;
}

}  // namespace

// The server's rows, held until sent. The documents go last of all, whole: a protocol
// listed again edits its held row.
class SupplyRows::Held {
 public:
  Held(const QSqlDatabase& db, qint64 supplyId)
      : supplyId_(supplyId),
        documents_(db, QStringLiteral("ORVEL"), documentColumns()),
        units_(db, QStringLiteral("UIU"), columnsOf(censusLayout())),
        polygons_(db, QStringLiteral("DM"), columnsOf(polygonLayout())),
        sheets_(db, QStringLiteral("SC"), columnsOf(sheetLayout())) {}

  qsizetype addDocument(const QString& protocol, const QString& description, const QString& path) {
    rows_.append({supplyId_, protocol, description, path});
    return rows_.size() - 1;
  }
  void editDocument(qsizetype at, const QString& protocol, const QString& description, const QString& path) {
    rows_[at] = {supplyId_, protocol, description, path};
  }

  Outcome unit(const QVariantList& values) { return add(units_, values); }
  const QSqlError& error() const { return error_; }
  Outcome polygon(const QVariantList& values) { return add(polygons_, values); }
  Outcome sheet(const QVariantList& values) { return add(sheets_, values); }

  Outcome send() {
    for (const QVariantList& row : std::as_const(rows_)) documents_.hold(row);
    rows_.clear();
    for (ServerCopy* copy : {&documents_, &units_, &polygons_, &sheets_})
      if (Outcome sent = send(*copy); !sent) return sent;
    return Outcome::success();
  }

 private:
  Outcome add(ServerCopy& copy, const QVariantList& values) {
    row_.clear();
    row_.append(supplyId_);
    row_.append(values);
    copy.hold(row_);
    return copy.heldBytes() < kHeldBytes ? Outcome::success() : send(copy);
  }

  Outcome send(ServerCopy& copy) {
    if (copy.sendHeld()) return Outcome::success();
    error_ = QSqlError(QString(), copy.errorText(), QSqlError::StatementError, copy.sqlState());
    return Outcome::failure(archiveFailureMessage(error_));
  }

  qint64 supplyId_;
  ServerCopy documents_, units_, polygons_, sheets_;
  QList<QVariantList> rows_;  // the documents
  QVariantList row_;
  QSqlError error_;
};

SupplyRows::SupplyRows(const QSqlDatabase& db, qint64 supplyId)
    : db_(db), supplyId_(supplyId), orvelInsert_(db), orvelUpdate_(db) {}

SupplyRows::~SupplyRows() = default;

Outcome SupplyRows::prepare() {
  if (ServerCopy::handleOf(db_)) {
    held_ = std::make_unique<Held>(db_, supplyId_);
    return Outcome::success();
  }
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
  if (held_) {
    if (found != documents_.cend())
      held_->editDocument(qsizetype(*found), protocol, description, path);
    else
      documents_.insert(key, held_->addDocument(protocol, description, path));
    return Outcome::success();
  }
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

Outcome SupplyRows::unit(const QVariantList& values) {
  return held_ ? held_->unit(values) : uiu_.insert(supplyId_, values);
}

Outcome SupplyRows::polygon(const QVariantList& values) {
  return held_ ? held_->polygon(values) : dm_.insert(supplyId_, values);
}

Outcome SupplyRows::sheet(const QVariantList& values) {
  return held_ ? held_->sheet(values) : sc_.insert(supplyId_, values);
}

const QSqlError& SupplyRows::serverError() const {
  static const QSqlError none;
  return held_ ? held_->error() : none;
}

// The documents are sent whole: none is listed after them.
Outcome SupplyRows::send() {
  if (!held_) return Outcome::success();
  documents_.clear();
  return held_->send();
}

}  // namespace pelorin
