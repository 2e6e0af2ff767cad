#pragma once
// The rows one supply adds to ORVEL, UIU, DM and SC, handed to the archive's bulk writer
// (BulkRows.h): on a server they are held and sent table by table, so send() is called
// after each list read.

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include "desk/core/archive/BulkRows.h"
#include "desk/core/context/Outcome.h"

namespace pelorin {

class SupplyRows {
 public:
  SupplyRows(const QSqlDatabase& db, qint64 supplyId);

  Outcome prepare();

  // A protocol listed twice (in any letter case) edits the row of its first listing.
  Outcome document(const QString& protocol, const QString& description, const QString& path);

  Outcome unit(const QVariantList& values) { return units_.add(values); }
  Outcome polygon(const QVariantList& values) { return polygons_.add(values); }
  Outcome sheet(const QVariantList& values) { return sheets_.add(values); }

  // The rows still held are sent: after each list read, so that a row refused is told
  // before the next list is read, as on the file, where nothing is held.
  Outcome send();

  // The server's error of the last rows it refused (its code tells a full disk from a lost
  // connection); none on the file, or while none was refused.
  const QSqlError& serverError() const;

 private:
  BulkRows documents_, units_, polygons_, sheets_;
  QHash<QString, qint64> marks_;  // each protocol's row, until sent
};

}  // namespace pelorin
