#include "desk/core/transmissions/TransmissionsModel.h"

namespace pelorin {

TransmissionsModel::TransmissionsModel(DeskContext& ctx, QObject* parent)
    : QObject(parent), transmissions_(ctx.db), details_(ctx.db), edits_(ctx) {
  transmissions_.setList(QStringLiteral("TRASM"), QStringLiteral("ID_TRASM"), QStringLiteral("DATA"));
  details_.setList(QStringLiteral("TRASM_DETAIL"), QStringLiteral("ID_TRASM_DETAIL"));
  details_.setFilter(QStringLiteral("0 = 1"));
  // Deleting a transmission reads the dialog again; a new document row belongs to
  // the current transmission.
  edits_.add(&transmissions_, {{}, {}, {}, [this] { reload(); }, {}});
  edits_.add(&details_, {QStringLiteral("ID_TRASM"), [this] { return current_; }, {}, {}, {}});
}

void TransmissionsModel::reload(qint64 keep) {
  if (keep <= 0) keep = current_;
  transmissions_.select();
  qint64 next = 0;
  if (keep > 0 && transmissionRow(keep) >= 0)
    next = keep;
  else if (transmissions_.rowCount() > 0)
    next = transmissionId(0);
  current_ = -1;  // read the documents again
  setCurrentTransmission(next);
}

bool TransmissionsModel::setCurrentTransmission(qint64 idTrasm) {
  if (idTrasm != 0 && transmissionRow(idTrasm) < 0) return false;
  if (idTrasm == current_) return true;
  edits_.postEdits();
  current_ = idTrasm;
  // The key is ours (read from the archive), never typed text.
  details_.setFilter(idTrasm > 0 ? QStringLiteral("ID_TRASM = %1").arg(idTrasm) : QStringLiteral("0 = 1"));
  details_.select();
  return true;
}

qint64 TransmissionsModel::transmissionId(int row) const { return transmissions_.keyAt(row); }

// Finding a row may read the list as far as that row: the cache changes, the data does not.
int TransmissionsModel::transmissionRow(qint64 idTrasm) const {
  return const_cast<ArchiveListModel&>(transmissions_).rowOfKey(idTrasm);
}

}  // namespace pelorin
