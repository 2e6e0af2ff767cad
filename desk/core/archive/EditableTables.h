#pragma once
// The lists of one window that are edited in place, and the rules they share: a cell
// changed in place is posted when another row is chosen or before any other action;
// Insert adds an empty row at the end, with its starting values and, in a detail
// list, its master's key (none while no master is chosen); Ctrl+Delete deletes the
// current row after the grid's confirmation and reads the list again. A write the
// archive refuses is shown: a refused post keeps the typed values, so that they can
// be mended; a refused delete brings the row back. A write done that the disk did not
// confirm goes on as done, and the clerk is told (a warning); so does a write whose
// server answer was lost and which the server could not be asked about, the list read
// again as the archive has it. A value refused as it is
// typed (text in a number field) is told as well. A row another user changed or removed
// since the list read it is not written: told so, and the list shows the archive's rows.

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

#include "desk/core/context/DeskContext.h"

class QSqlError;
class QSqlRecord;
class QSqlTableModel;

namespace pelorin {

class ArchiveListModel;
class Messages;

// The confirmation a list asks before Ctrl+Delete removes its current row.
bool confirmRecordDelete(Messages& messages);

using FieldValues = QList<QPair<QString, QVariant>>;

class EditableTables : public QObject {
  Q_OBJECT
 public:
  struct Rules {
    // A detail list: the field that links a row to its master, and the master's key
    // now (0 or less: none chosen, so no row can be added).
    QString linkField;
    std::function<qint64()> masterKey;
    // The values a new row starts with, besides the link.
    std::function<FieldValues()> newRow;
    // What follows a delete; by default the list is read again.
    std::function<void()> afterDelete;
    // The clerk's text when a write of the row meets it held by another user (on the server,
    // once the wait for it ran out); the archive's own text when not given.
    std::function<QString(const QSqlRecord&)> inUse;
  };

  explicit EditableTables(DeskContext& ctx, QObject* parent = nullptr);

  // Edits `list` in place under `rules`; the list's rows are posted when another row
  // is chosen.
  void add(ArchiveListModel* list, Rules rules = {});

  // Insert: posts the pending edits of every list, then adds an empty row at the end
  // of `list`. Its row, or -1 when no row was added.
  int addRow(QSqlTableModel* list);
  // Ctrl+Delete on `row`, after `confirm` (the grid's confirmation unless given).
  // False when nothing was deleted.
  bool deleteRow(QSqlTableModel* list, int row,
                 const std::function<bool(Messages&)>& confirm = confirmRecordDelete);
  // Posts the pending edits of every list; false (the error shown) when refused.
  bool postEdits();
  // Reads `list` again after a write of its own: the row of `key` afterwards, -1
  // when it is gone.
  int reload(QSqlTableModel* list, qint64 key);

 private:
  struct Entry {
    ArchiveListModel* list;
    Rules rules;
  };
  const Entry* find(const QSqlTableModel* list) const;
  void showError(const QString& text);
  // The text of a write of `record` in `entry`'s list refused with `error`.
  QString refusal(const Entry& entry, const QSqlRecord& record, const QSqlError& error) const;

  DeskContext& ctx_;
  QList<Entry> lists_;
};

}  // namespace pelorin
