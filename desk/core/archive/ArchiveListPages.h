#pragma once
// The rows of a list (ArchiveListModel) as the model's query sees them: a row is known to
// exist from the count, and its values are read with its page when first asked for. Each
// page is read by a statement of its own, read to its end and finished, and only a few pages
// are held.

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <QString>
#include <QVariant>

#include <functional>
#include <list>
#include <optional>
#include <vector>

namespace pelorin {

class ArchiveQuery;

// A list's filter values, bound by name (":name").
using ListValues = QList<QPair<QString, QVariant>>;

// Prepares `sql` on `query`, binds `values` by name and runs it.
bool runWithValues(ArchiveQuery& query, const QString& sql, const ListValues& values);

// The list's rows as a query's result, read by pages: the model's query reads through it
// (QSqlQuery over a result of its own).
class PagedListResult : public QSqlResult {
 public:
  // `backward` is `statement` in the reverse order; empty when the list has no order of its own.
  // `unread` is told once, of the first page that could not be read.
  PagedListResult(const QSqlDatabase& db, const QString& statement, const QString& backward,
                  const ListValues& values, const QSqlRecord& fields, int rows,
                  std::function<void(const QSqlError&)> unread)
      : QSqlResult(db.driver()),
        db_(db),
        statement_(statement),
        backward_(backward),
        values_(values),
        fields_(fields),
        rows_(rows),
        unread_(std::move(unread)) {
    setSelect(true);
    setActive(true);
    setAt(QSql::BeforeFirstRow);
  }

  void dropPages() { pages_.clear(); }
  QSqlError error() const { return lastError(); }
  // Reads the first page now, with the count: what the list shows first is the
  // archive as it was when the list was selected. False when it could not be read.
  bool readFirstPage() {
    if (rows_ == 0) return true;
    std::optional<Page> first = readPage(0);
    if (first) pages_.push_front(std::move(*first));
    return first.has_value();
  }

 protected:
  QVariant data(int field) override {
    const std::vector<QVariant>* values = row(at());
    return values && field >= 0 && std::size_t(field) < values->size() ? (*values)[std::size_t(field)]
                                                                       : QVariant();
  }
  bool isNull(int field) override { return data(field).isNull(); }
  bool reset(const QString&) override { return false; }
  bool fetch(int i) override {
    if (i < 0 || i >= rows_) return false;
    setAt(i);
    return true;
  }
  bool fetchFirst() override { return fetch(0); }
  bool fetchLast() override { return fetch(rows_ - 1); }
  int size() override { return rows_; }
  int numRowsAffected() override { return 0; }
  QSqlRecord record() const override { return fields_; }

 private:
  struct Page {
    int number;
    std::vector<std::vector<QVariant>> rows;
  };

  const std::vector<QVariant>* row(int i);

  std::optional<Page> readPage(int number);

  QSqlDatabase db_;
  QString statement_;
  QString backward_;
  ListValues values_;
  QSqlRecord fields_;
  int rows_;
  std::function<void(const QSqlError&)> unread_;
  bool unreadable_ = false;
  std::list<Page> pages_;
};

}  // namespace pelorin
