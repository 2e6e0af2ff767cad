#pragma once
// A statement on the archive, the one way features run SQL on either archive.
//
// A QSqlQuery run after its prepare failed puts Qt's own "No query" in place of the
// archive's cause (a damaged schema, a table missing, a lock), and the clerk would read
// of an archive not reached: this one is not run then, and its lastError() stays the
// prepare's.
//
// On a server archive, a statement outside a transaction whose connection the server
// ended between two actions (it restarted) connects again once and runs again
// (ArchiveConnection.h); inside a transaction it fails: the transaction is gone.
//
// New keys come back through the statement itself, the same SQL on both archives:
//   ArchiveQuery q(db);
//   q.prepareInsert("INSERT INTO TRASM (DATA) VALUES (?)", "ID_TRASM");
//   q.addBindValue(date);
//   if (q.exec()) id = q.insertedKey();

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace pelorin {

class ArchiveQuery : public QSqlQuery {
 public:
  explicit ArchiveQuery(const QSqlDatabase& db) : QSqlQuery(db), db_(db) {}

  bool prepare(const QString& sql);
  bool exec();
  bool exec(const QString& sql);

  // An INSERT (`insert`, without a RETURNING clause) that gives back the key the archive
  // gave its row, read by insertedKey() once it ran.
  bool prepareInsert(const QString& insert, const QString& keyField);
  // The key of the row the insert just added; 0 when it did not run. Ends the statement
  // (on the file an insert that gives back its row stays open until then).
  qint64 insertedKey();

  // The statement's error, or why it could not be sent (the connection closed inside a
  // transaction, or not connected again).
  QSqlError lastError() const { return refused_.isValid() ? refused_ : QSqlQuery::lastError(); }

 private:
  // Runs the prepared statement, or `sql` unprepared when given.
  bool run(const QString* sql);
  // Whether the connection is there to send a statement on; false with refused_ set.
  bool ready();
  // Connects again after a loss met outside a transaction; false with refused_ set.
  bool again();
  // The statement failed: false, refused_ giving a lost connection's error its code.
  bool failed();

  QSqlDatabase db_;
  QString prepared_;
  bool preparedOk_ = true;
  QSqlError refused_;
};

}  // namespace pelorin
