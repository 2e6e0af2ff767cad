#pragma once
// A list over one archive table that reads its rows as the view scrolls to them,
// in a fixed order (its sort field, then its key, so that equal values keep one
// order), and finds the row of a key by asking the archive rather than by reading
// every row first. Rows are read a page at a time, each page by a query of its own
// read to its end, and only a few pages are held: a list on screen keeps no
// statement open on the archive (no read lock against other programs) and its
// memory does not grow with the rows scrolled through.

#include <QList>
#include <QPair>
#include <QSqlTableModel>
#include <QVariant>

#include <memory>

#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/archive/ListRowWrite.h"

namespace pelorin {

class ArchiveQuery;
class PagedListResult;
class Messages;

class ArchiveListModel : public QSqlTableModel {
  Q_OBJECT
 public:
  ArchiveListModel(const QSqlDatabase& db, QObject* parent = nullptr);
  ~ArchiveListModel() override;

  // The table, its key field and the field the list is ordered by (empty: by key), by
  // the names the program writes (the archive may store them otherwise).
  void setList(const QString& table, const QString& keyField, const QString& sortField = QString());

  // The fields the list is ordered by before its key, in place of the sort field.
  void setOrder(const QStringList& fields) { order_ = fields; }
  // A filter whose typed values reach the archive as bound parameters (":name"); the list
  // is read with it at the next select().
  void setFilter(const QString& filter, const QList<QPair<QString, QVariant>>& values);
  void setFilter(const QString& filter) override;

  // Reads only these fields (with the key) in place of every field of the table:
  // a wide table's list holds what it shows. Call before the first select().
  void setFields(const QStringList& fields) { fields_ = fields; }

  // The row of the record whose key is `key` under the current filter, read as far
  // as that row; -1 when there is none.
  int rowOfKey(qint64 key);
  qint64 keyAt(int row) const;

  // Adds an empty row at the end of the list, read to its end first (rows read
  // after an added row would take its place); its row, -1 when refused.
  int appendRow();
  // Lets go of the pages held while the list is away. The list stays usable (a page
  // is read again when asked for), so the answer is always false: nothing needs to be
  // selected again.
  bool endReading();

  // Reads the list again; the row count comes from the archive. A list whose reading fails
  // keeps the rows it showed, and lastError() says why.
  bool select() override;
  // select() in two steps, for lists shown together: readAgain() reads the list (the rows
  // shown stay until showRead()), showRead() shows what it read. Each false, with lastError(),
  // when not done; a reading not shown is dropped by the next.
  bool readAgain();
  bool showRead();
  // Rows a view asks for that cannot be read are told in an error box of `messages` once the
  // view is done painting; `list` names the list ("L'elenco delle forniture").
  void tellRowsNotRead(const QString& list, Messages* messages);
  // Reads one row again, as the table model does after writing it.
  bool selectRow(int row) override;

  // Writes the rows changed in the list, each in a transaction of its own (writeOnce), so
  // that a server's answer lost is found out from the server. A write done that the disk
  // did not confirm, or whose ending nobody knows (DiskUnconfirmed, Unknown), is not kept
  // to be written again (a row added twice): the list is read again, and
  // writeUnconfirmed() says so. A write not done keeps the typed values.
  ArchiveWrite post();
  // The view's own write when it leaves a row (or Enter is pressed), made the same way;
  // refused, submitRefused() says so at once, the typed values kept.
  bool submit() override;

  // A row is written only as it was read (ListRowWrite): a row another user changed or
  // removed since then is not written over, the list is read again and rowChangedMeanwhile()
  // tells it.
  // Whether the last post() was refused so.
  bool changedMeanwhile() const { return meanwhile_ != RowMeanwhile::None; }

  // A value typed into a number field must be a number (a whole one for a whole-number
  // field; ',' or '.' before the decimals); an empty text empties the field. Refused,
  // valueRefused() says why: the file would keep the text as it is, the server refuse
  // the row, and both archives must keep the same rows.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  // A field without a caption reads as the program names it, whatever the archive's case.
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 signals:
  // A write DiskUnconfirmed or Unknown (ArchiveTransaction.h), with the error it ended
  // with.
  void writeUnconfirmed(ArchiveWrite written, const QSqlError& error);
  // Rows the view asked for could not be read (the rows read so far stay); no more are read
  // until the list is read again. Emitted while the view reads: take it queued.
  void rowsNotRead(const QSqlError& error);
  // A typed value refused, with the clerk's text.
  void valueRefused(const QString& text);
  // A row's write refused, as another user changed or removed the row since it was
  // read, with the clerk's text; the list shows the archive's rows again.
  void rowChangedMeanwhile(const QString& text);
  // The view's own write refused, with its error (a row changed meanwhile is told above).
  // Emitted while the view commits: take it queued.
  void submitRefused(const QSqlError& error);

 protected:
  QString orderByClause() const override;
  QString selectStatement() const override;
  // A row is written by ListRowWrite; on the file a row is added by the table model's own
  // insert, which learns the key the file gave it.
  bool insertRowIntoTable(const QSqlRecord& values) override;
  bool updateRowInTable(int row, const QSqlRecord& values) override;
  bool deleteRowFromTable(int row) override;

 private:
  // The list's whole statement, without paging, in its order or the reverse one;
  // without its filter it only names the fields.
  QString listStatement(bool filtered, bool reversed = false) const;
  QString orderBy(bool reversed) const;
  // Ends a row's write of the table model: false, with the write's error and why the row
  // was not as read, when not done.
  bool wrote(const ListRowWrite& write, ArchiveWrite written);
  // The row's fields as the list read them, before any edit.
  QSqlRecord valuesAsRead(int row);
  // Prepares `sql` (which holds the filter) and runs it with the filter's values
  // and `more`.
  bool run(ArchiveQuery& query, const QString& sql, const QList<QPair<QString, QVariant>>& more = {}) const;
  PagedListResult* paged_ = nullptr;       // owned by the model's query
  std::unique_ptr<PagedListResult> read_;  // read, not yet shown
  bool selecting_ = false;
  bool settingFilter_ = false;
  RowMeanwhile meanwhile_ = RowMeanwhile::None;
  ArchiveWrite written_ = ArchiveWrite::NotDone;  // how the last row's write ended
  QString keyField_;
  QStringList order_;
  QStringList fields_;
  QList<QPair<QString, QVariant>> values_;
};

// Changes whenever the archive behind `db` may have changed since the last call
// with an equal answer: a write through this connection or another, a new
// connection, or another file in its place. `error`, when given, says why the archive
// could not be asked.
QString archiveChangeStamp(const QSqlDatabase& db, QSqlError* error = nullptr);

// The clerk's text for a list not read from the archive (`list` names it: "L'elenco delle
// forniture"), which still shows the `rowsShown` rows it read before, all of them: they may
// be out of date. (A page not read leaves only the rows read so far: tellRowsNotRead.)
QString listNotReadText(const QString& list, const QSqlError& error, int rowsShown);

}  // namespace pelorin
