#pragma once
// The rows one supply adds to ORVEL, UIU, DM and SC, through statements prepared once.

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/RowStatement.h"
#include "desk/core/context/Outcome.h"

namespace pelorin {

class SupplyRows {
 public:
  SupplyRows(const QSqlDatabase& db, qint64 supplyId);

  Outcome prepare();

  // A protocol listed twice (in any letter case) edits the row of its first listing.
  Outcome document(const QString& protocol, const QString& description, const QString& path);

  Outcome unit(const QVariantList& values) { return uiu_.insert(supplyId_, values); }
  Outcome polygon(const QVariantList& values) { return dm_.insert(supplyId_, values); }
  Outcome sheet(const QVariantList& values) { return sc_.insert(supplyId_, values); }

 private:
  QSqlDatabase db_;
  qint64 supplyId_;
  ArchiveQuery orvelInsert_;
  QSqlQuery orvelUpdate_;
  RowStatement uiu_, dm_, sc_;
  QHash<QString, qint64> documents_;
};

}  // namespace pelorin
