/*
 * Pairs the archive's list of transmissions with the detail rows of one current transmission, both
 * on ctx.db and both saved on row change. Choosing a transmission saves pending detail edits, then
 * filters the details to its key. New detail rows take that key as they are primed. reload
 * reselects the list and keeps the current transmission where it still exists. Adds save both
 * models first; deletes need the clerk's confirmation and are reverted on failure.
 */
#include "desk/core/TransmissionsModel.h"

#include <QSqlError>
#include <QSqlRecord>

#include "desk/core/PackagesModel.h"

namespace pelorin {

TransmissionsModel::TransmissionsModel(DeskContext& ctx, QObject* parent)
    : QObject(parent), ctx_(ctx), transmissions_(ctx.db), details_(ctx.db) {
  transmissions_.setList(QStringLiteral("TRASM"), QStringLiteral("ID_TRASM"), QStringLiteral("DATA"));
  transmissions_.setEditStrategy(QSqlTableModel::OnRowChange);

  details_.setList(QStringLiteral("TRASM_DETAIL"), QStringLiteral("ID_TRASM_DETAIL"));
  details_.setEditStrategy(QSqlTableModel::OnRowChange);
  // "0 = 1" matches no row, so the details stay empty until a transmission is chosen.
  details_.setFilter(QStringLiteral("0 = 1"));
  // Each new detail row gets the current transmission's key, marked generated so the insert writes
  // it.
  connect(&details_, &QSqlTableModel::primeInsert, this, [this](int, QSqlRecord& record) {
    record.setValue(QStringLiteral("ID_TRASM"), current_);
    record.setGenerated(QStringLiteral("ID_TRASM"), true);
  });
}

void TransmissionsModel::showError(const QString& text) {
  if (ctx_.messages) ctx_.messages->error(text);
}

void TransmissionsModel::reload(qint64 keep) {
  // With no key given, the current one is kept if its row still exists; otherwise the first row is
  // taken, or 0 on an empty list.
  if (keep <= 0) keep = current_;
  transmissions_.select();
  qint64 next = 0;
  if (keep > 0 && transmissionRow(keep) >= 0)
    next = keep;
  else if (transmissions_.rowCount() > 0)
    next = transmissionId(0);
  // A current_ that matches no key makes the equality check in setCurrentTransmission fail, so the
  // details are selected again.
  current_ = -1;  // read the documents again
  setCurrentTransmission(next);
}

bool TransmissionsModel::setCurrentTransmission(qint64 idTrasm) {
  // 0 is accepted as "no transmission" and shows no details; an unknown key is refused and changes
  // nothing.
  if (idTrasm != 0 && transmissionRow(idTrasm) < 0) return false;
  if (idTrasm == current_) return true;
  // select discards unsaved edits, so they are submitted before the filter changes.
  if (details_.isDirty()) details_.submitAll();
  current_ = idTrasm;
  // The key is ours (read from the archive), never typed text.
  details_.setFilter(idTrasm > 0 ? QStringLiteral("ID_TRASM = %1").arg(idTrasm) : QStringLiteral("0 = 1"));
  details_.select();
  emit currentTransmissionChanged(idTrasm);
  return true;
}

qint64 TransmissionsModel::transmissionId(int row) const { return transmissions_.keyAt(row); }

// Finding a row may read the list as far as that row: the cache changes, the data does not.
int TransmissionsModel::transmissionRow(qint64 idTrasm) const {
  return const_cast<ArchiveListModel&>(transmissions_).rowOfKey(idTrasm);
}

int TransmissionsModel::addRow(QSqlTableModel* model) {
  // Without a current transmission a new detail would get no key.
  if (model == &details_ && current_ <= 0) return -1;
  if (!postEdits()) return -1;
  auto* list = qobject_cast<ArchiveListModel*>(model);
  const int row = list ? list->appendRow() : -1;
  if (row < 0) showError(model->lastError().text());
  return row;
}

bool TransmissionsModel::deleteRow(QSqlTableModel* model, int row) {
  if (row < 0 || row >= model->rowCount()) return false;
  if (!ctx_.messages || !confirmRecordDelete(*ctx_.messages)) return false;
  if (!model->removeRow(row) || !model->submitAll()) {
    showError(model->lastError().text());
    model->revertAll();
    return false;
  }
  // A deleted transmission may have been the current one, so reload chooses again.
  if (model == &transmissions_)
    reload();
  else
    model->select();
  return true;
}

bool TransmissionsModel::postEdits() {
  for (QSqlTableModel* m : {&transmissions_, &details_}) {
    if (m->isDirty() && !m->submitAll()) {
      showError(m->lastError().text());
      return false;
    }
  }
  return true;
}

}  // namespace pelorin
