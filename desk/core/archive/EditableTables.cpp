/*
 * Ties editable list models to the desk. add() registers a list with its rules, makes it write a
 * row when the clerk leaves it, fills each new row with its link field and defaults, and turns the
 * list's signals into messages. addRow, deleteRow, postEdits and reload act only on registered
 * lists and refuse others with -1 or false. Refusals are worded by refusal(), which prefers the
 * rules' in-use text when another session holds the row. Every message goes through ctx_.messages,
 * and nothing is told when it is null.
 */
#include "desk/core/archive/EditableTables.h"

#include <QSqlError>
#include <QSqlRecord>

#include "desk/core/archive/ArchiveDialect.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveListModel.h"
#include "desk/core/archive/ArchiveTransaction.h"
#include "desk/core/context/Messages.h"

namespace pelorin {

bool confirmRecordDelete(Messages& messages) {
  // The default answer is No, so Enter alone never deletes.
  return messages.question(QStringLiteral("Eliminare il record selezionato?"), QStringLiteral("Conferma"),
                           Messages::Default::No);
}

namespace {

// The row whose write was refused, as typed: the list holds one changed row at a time, its
// change in any of its fields (a tick, a description), not only the first.
QSqlRecord editedRecord(const QSqlTableModel& list) {
  // Cells are scanned row by row, and the first dirty cell's row is taken. An empty record comes
  // back when nothing is dirty.
  for (int row = 0; row < list.rowCount(); ++row)
    for (int column = 0; column < list.columnCount(); ++column)
      if (list.isDirty(list.index(row, column))) return list.record(row);
  return {};
}

}  // namespace

EditableTables::EditableTables(DeskContext& ctx, QObject* parent) : QObject(parent), ctx_(ctx) {}

void EditableTables::add(ArchiveListModel* list, Rules rules) {
  // OnRowChange makes the model write a row when the clerk leaves it, which is what submitRefused
  // reports.
  list->setEditStrategy(QSqlTableModel::OnRowChange);
  if (!rules.linkField.isEmpty() || rules.newRow) {
    connect(list, &QSqlTableModel::primeInsert, this, [list, this](int, QSqlRecord& record) {
      // The entry is looked up when the signal arrives, because it is appended only at the end of
      // add(), after this connect.
      const Entry* entry = find(list);
      if (!entry) return;
      FieldValues values = entry->rules.newRow ? entry->rules.newRow() : FieldValues();
      if (!entry->rules.linkField.isEmpty())
        values.prepend({entry->rules.linkField, entry->rules.masterKey()});
      for (const auto& [field, value] : values) {
        record.setValue(field, value);
        // Marked as generated so the field is included in the INSERT.
        record.setGenerated(field, true);
      }
    });
  }
  connect(list, &ArchiveListModel::valueRefused, this, [this](const QString& text) { showError(text); });
  connect(list, &ArchiveListModel::rowChangedMeanwhile, this,
          [this](const QString& text) { showError(text); });
  // Enter, or another row chosen: the clerk learns now what the write met, not at the next
  // action; the typed values stay for that action to write again.
  connect(
      list, &ArchiveListModel::submitRefused, this,
      [this, list](const QSqlError& error) {
        // Queued, so this runs after the model has finished its own handling. If the row is no
        // longer dirty by then (written or reverted), nothing is told.
        if (const Entry* entry = find(list); entry && list->isDirty())
          showError(refusal(*entry, editedRecord(*list), error));
      },
      Qt::QueuedConnection);
  connect(list, &ArchiveListModel::writeUnconfirmed, this,
          [this, list](ArchiveWrite written, const QSqlError& error) {
            if (!ctx_.messages) return;
            switch (written) {
              case ArchiveWrite::DiskUnconfirmed:
                ctx_.messages->warning(diskUnconfirmedText(
                    list->database(), QStringLiteral("La modifica è stata registrata nell'archivio"),
                    QStringLiteral("Se dopo un'interruzione di corrente l'elenco non mostrasse la modifica, "
                                   "ripeterla")));
                break;
              case ArchiveWrite::Unknown:
                ctx_.messages->warning(writeUnknownText(
                    error, QStringLiteral("la modifica"),
                    QStringLiteral("Più tardi, se l'elenco non mostrasse la modifica, ripeterla")));
                break;
              case ArchiveWrite::Done:
              // No warning is given for these two cases.
              case ArchiveWrite::NotDone: break;
            }
          });
  lists_.append({list, std::move(rules)});
}

const EditableTables::Entry* EditableTables::find(const QSqlTableModel* list) const {
  for (const Entry& e : lists_)
    if (e.list == list) return &e;
  return nullptr;
}

void EditableTables::showError(const QString& text) {
  if (ctx_.messages) ctx_.messages->error(text);
}

int EditableTables::addRow(QSqlTableModel* list) {
  const Entry* entry = find(list);
  if (!entry) return -1;
  // A linked list without a master row (key 0 or less) gets no new row, and nothing is told.
  if (!entry->rules.linkField.isEmpty() && entry->rules.masterKey() <= 0) return -1;
  // Pending edits of every list are written first. A refusal there has already been told, so
  // nothing more is said.
  if (!postEdits()) return -1;
  const int row = entry->list->appendRow();
  if (row < 0) showError(archiveFailureMessage(list->lastError()));
  return row;
}

bool EditableTables::deleteRow(QSqlTableModel* list, int row, const std::function<bool(Messages&)>& confirm) {
  const Entry* entry = find(list);
  if (!entry || row < 0 || row >= list->rowCount()) return false;
  if (!ctx_.messages || !confirm(*ctx_.messages)) return false;
  // The record is copied before removal, so the refusal can still name the row.
  const QSqlRecord record = list->record(row);
  // Removing a row writes it at once (post); done without the disk's word is done.
  if (!list->removeRow(row) || entry->list->post() == ArchiveWrite::NotDone) {
    if (entry->list->changedMeanwhile()) return false;  // told, and the list read again
    showError(refusal(*entry, record, entry->list->lastError()));
    // The list is reverted and read again, so it shows the archive's rows rather than the removal
    // that failed.
    list->revertAll();
    list->select();
    return false;
  }
  // afterDelete takes the place of select(), not an addition to it.
  if (entry->rules.afterDelete)
    entry->rules.afterDelete();
  else
    list->select();
  return true;
}

bool EditableTables::postEdits() {
  for (const Entry& e : lists_) {
    // Writing stops at the first list that fails. DiskUnconfirmed and Unknown count as written, so
    // they do not stop it.
    if (e.list->isDirty() && e.list->post() == ArchiveWrite::NotDone) {
      if (e.list->changedMeanwhile()) return false;  // told, and the list read again
      showError(refusal(e, editedRecord(*e.list), e.list->lastError()));
      return false;
    }
  }
  return true;
}

QString EditableTables::refusal(const Entry& entry, const QSqlRecord& record, const QSqlError& error) const {
  // The rules' own text replaces the archive's message, so the error is logged here, where it
  // would otherwise be lost.
  if (entry.rules.inUse && rowHeldByAnother(error)) {
    logArchiveError(error, QStringLiteral("Modifica di una riga dell'elenco"));
    return entry.rules.inUse(record);
  }
  return archiveFailureMessage(error);
}

int EditableTables::reload(QSqlTableModel* list, qint64 key) {
  const Entry* entry = find(list);
  if (!entry) return -1;
  entry->list->select();
  // The row number is found after reading the list again. It is -1 for a list that is not
  // registered.
  return entry->list->rowOfKey(key);
}

}  // namespace pelorin
