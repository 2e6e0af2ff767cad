#pragma once
// A statement on the archive, as features run SQL on either archive (the grids read and
// write their rows through their models, a supply's rows go in bulk). It holds Qt's query
// and is not one: read as Qt's query, a statement refused before it ran (a connection that
// could not be made again) would tell Qt's error, which names no cause.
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
#include <QSqlRecord>
#include <QVariant>
#include <QVariantList>

#include <utility>

namespace pelorin {

class ArchiveQuery {
 public:
  explicit ArchiveQuery(const QSqlDatabase& db) : query_(db), db_(db) {}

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
  QSqlError lastError() const { return refused_.isValid() ? refused_ : query_.lastError(); }

  // As Qt's query.
  void addBindValue(const QVariant& value) { query_.addBindValue(value); }
  void bindValue(const QString& placeholder, const QVariant& value) { query_.bindValue(placeholder, value); }
  void bindValue(int position, const QVariant& value) { query_.bindValue(position, value); }
  QVariantList boundValues() const { return query_.boundValues(); }
  void setForwardOnly(bool forward) { query_.setForwardOnly(forward); }
  bool next() { return query_.next(); }
  bool first() { return query_.first(); }
  bool seek(int index) { return query_.seek(index); }
  bool isActive() const { return query_.isActive(); }
  bool isValid() const { return query_.isValid(); }
  int at() const { return query_.at(); }
  QVariant value(int index) const { return query_.value(index); }
  QVariant value(const QString& name) const { return query_.value(name); }
  bool isNull(int index) const { return query_.isNull(index); }
  bool isNull(const QString& name) const { return query_.isNull(name); }
  // The row as Qt's query gives it, its fields named as the program writes the archive's
  // names, in upper case: the file keeps them as the statement and the structure write them,
  // and the server's, folded to lower case, come back in upper case.
  QSqlRecord record() const;
  int numRowsAffected() const { return query_.numRowsAffected(); }
  QString lastQuery() const { return query_.lastQuery(); }
  void finish() { query_.finish(); }

  // The rows of a statement that ran, for a model that shows them (QSqlQueryModel::setQuery);
  // nothing is left here.
  QSqlQuery takeRows() { return std::move(query_); }

 private:
  // Runs the prepared statement, or `sql` unprepared when given.
  bool run(const QString* sql);
  // Whether the connection is there to send a statement on; false with refused_ set.
  bool ready();
  // Connects again after `lost`, a loss met outside a transaction; false with refused_ set.
  bool again(const QSqlError& lost);
  // The statement failed: false, refused_ giving a lost connection's error its code.
  bool failed();

  QSqlQuery query_;
  QSqlDatabase db_;
  QString prepared_;
  bool preparedOk_ = true;
  QSqlError refused_;
};

}  // namespace pelorin
