/*
 * Gathers the rows of one supply for the archive tables ORVEL, UIU, DM and SC, each through its
 * own BulkRows given the supply's id, with the unit, polygon and sheet columns taken from the
 * readers' field layouts. prepare() opens all four writers before any row is added, document()
 * folds a repeated protocol into one row, and send() passes the held rows on in the fixed order
 * documents, units, polygons, sheets, stopping at the first refusal.
 */
#include "desk/core/import/SupplyRows.h"

#include <QStringList>

#include "desk/core/import/SupplyReaders.h"

namespace pelorin {

namespace {

const QString kSupply = QStringLiteral("ID_PACCHETTO");

// ID_PACCHETTO comes first, then each field's column in file order; the constructor pairs this
// list with the supply id as the leading value.
QStringList columnsOf(FieldLayout layout) {
  QStringList columns{kSupply};
  for (const FieldSpec& field : layout) columns.append(QString::fromLatin1(field.column));
  return columns;
}

}  // namespace

// Only the document writer names a key column, ID_ORVEL, which document() needs back as a mark so
// that a repeated protocol can edit its row.
SupplyRows::SupplyRows(const QSqlDatabase& db, qint64 supplyId)
    : documents_(
          db, QStringLiteral("ORVEL"),
          {kSupply, QStringLiteral("PROTOCOLLO"), QStringLiteral("DESCRIZIONE"), QStringLiteral("PATH")},
          {supplyId}, QStringLiteral("ID_ORVEL")),
      units_(db, QStringLiteral("UIU"), columnsOf(censusLayout()), {supplyId}),
      polygons_(db, QStringLiteral("DM"), columnsOf(polygonLayout()), {supplyId}),
      sheets_(db, QStringLiteral("SC"), columnsOf(sheetLayout()), {supplyId}) {}

Outcome SupplyRows::prepare() {
  for (BulkRows* rows : {&documents_, &units_, &polygons_, &sheets_})
    if (Outcome opened = rows->open(); !opened) return opened;
  return Outcome::success();
}

Outcome SupplyRows::document(const QString& protocol, const QString& description, const QString& path) {
  // Letter case is folded for the lookup only: "ab12" and then "AB12" find the same mark, so the
  // second call edits the row instead of adding one.
  const QString key = protocol.toUpper();
  const QVariantList values{protocol, description, path};
  if (const auto found = marks_.constFind(key); found != marks_.cend())
    return documents_.edit(*found, values);
  qint64 mark = 0;
  Outcome added = documents_.add(values, mark);
  // A mark is kept only for a row that was added, so a refused row is never edited later.
  if (added) marks_.insert(key, mark);
  return added;
}

// The documents go first and whole: none is listed after them.
Outcome SupplyRows::send() {
  // Marks stand for rows still held, so they go before sending; a protocol seen after a send adds
  // a new row.
  marks_.clear();
  for (BulkRows* rows : {&documents_, &units_, &polygons_, &sheets_})
    if (Outcome sent = rows->send(); !sent) return sent;
  return Outcome::success();
}

// The first writer in the fixed order whose error is valid; with none, the documents' (invalid)
// error, so the reference is always to a member that lives as long as this object.
const QSqlError& SupplyRows::serverError() const {
  for (const BulkRows* rows : {&documents_, &units_, &polygons_, &sheets_})
    if (rows->serverError().isValid()) return rows->serverError();
  return documents_.serverError();
}

}  // namespace pelorin
