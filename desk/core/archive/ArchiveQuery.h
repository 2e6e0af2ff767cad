#pragma once
// A statement on the archive. A QSqlQuery run after its prepare failed puts Qt's own
// "No query" in place of SQLite's cause (a damaged schema, a table missing, a lock), and
// the clerk would read of an archive not reached: this one is not run then, and its
// lastError() stays the prepare's.

#include <QSqlQuery>

namespace pelorin {

class ArchiveQuery : public QSqlQuery {
 public:
  using QSqlQuery::exec;
  using QSqlQuery::QSqlQuery;

  bool prepare(const QString& sql) {
    prepared_ = QSqlQuery::prepare(sql);
    return prepared_;
  }
  bool exec() { return prepared_ && QSqlQuery::exec(); }

 private:
  bool prepared_ = true;
};

}  // namespace pelorin
