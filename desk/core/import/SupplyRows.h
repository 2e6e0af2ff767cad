#pragma once
// The rows one supply adds to ORVEL, UIU, DM and SC. On the archive file, through
// statements prepared once on SQLite's own connection. On a server, through its bulk
// path: the rows are held and sent table by table in whole copies (ServerCopy.h), a
// table's rows in parts when they grow large, so that nothing else the import runs meanwhile
// (or a window painted) meets a copy open on the connection; send() sends the rest.

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <memory>

#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/RowStatement.h"
#include "desk/core/context/Outcome.h"

namespace pelorin {

class SupplyRows {
 public:
  SupplyRows(const QSqlDatabase& db, qint64 supplyId);
  ~SupplyRows();

  Outcome prepare();

  // A protocol listed twice (in any letter case) edits the row of its first listing.
  Outcome document(const QString& protocol, const QString& description, const QString& path);

  Outcome unit(const QVariantList& values);
  Outcome polygon(const QVariantList& values);
  Outcome sheet(const QVariantList& values);

  // The rows still held are sent: after each list read, so that a row refused is told
  // before the next list is read, as on the file, where nothing is held.
  Outcome send();

  // The server's error of the last rows it refused (its code tells a full disk from a lost
  // connection); none on the file, or while none was refused.
  const QSqlError& serverError() const;

 private:
  class Held;

  QSqlDatabase db_;
  qint64 supplyId_;
  ArchiveQuery orvelInsert_;
  QSqlQuery orvelUpdate_;
  RowStatement uiu_, dm_, sc_;
  QHash<QString, qint64> documents_;  // the key of each protocol's row (on the server, its place)
  std::unique_ptr<Held> held_;        // on the server
};

}  // namespace pelorin
