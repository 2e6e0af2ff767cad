#pragma once
// One statement on the archive's own SQLite connection, prepared once and bound by
// position: binding through QSqlQuery names every value again for each row.

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include "desk/core/context/Outcome.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pelorin {

class RowStatement {
 public:
  RowStatement() = default;
  RowStatement(const RowStatement&) = delete;
  RowStatement& operator=(const RowStatement&) = delete;
  ~RowStatement();

  Outcome prepare(sqlite3* db, const QString& sql);

  // The values in the statement's order, `leading` then `values`, bound as QtSql would bind
  // them: texts as texts, integers, numbers, dates as yyyy-mm-dd.
  Outcome insert(const QVariantList& leading, const QVariantList& values);

 private:
  void bind(int index, const QVariant& value);
  Outcome failure() const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

// The archive's SQLite connection under QtSql; null when the driver is another.
sqlite3* sqliteHandle(const QSqlDatabase& db);

}  // namespace pelorin
