#include "desk/core/transmissions/TransmissionsModel.h"

#include "desk/core/context/Messages.h"

namespace pelorin {

namespace {
const QString kTransmissionsList = QStringLiteral("L'elenco delle trasmissioni");
const QString kDetailsList = QStringLiteral("L'elenco dei documenti della trasmissione");
}  // namespace

TransmissionsModel::TransmissionsModel(DeskContext& ctx, QObject* parent)
    : QObject(parent), ctx_(ctx), transmissions_(ctx.db), details_(ctx.db), edits_(ctx) {
  transmissions_.setList(QStringLiteral("TRASM"), QStringLiteral("ID_TRASM"), QStringLiteral("DATA"));
  details_.setList(QStringLiteral("TRASM_DETAIL"), QStringLiteral("ID_TRASM_DETAIL"));
  details_.setFilter(QStringLiteral("0 = 1"));
  // Deleting a transmission reads the dialog again; a new document row belongs to
  // the current transmission.
  edits_.add(&transmissions_, {{}, {}, {}, [this] { reload(); }, {}});
  edits_.add(&details_, {QStringLiteral("ID_TRASM"), [this] { return current_; }, {}, {}, {}});
  transmissions_.tellRowsNotRead(kTransmissionsList, ctx.messages);
  details_.tellRowsNotRead(kDetailsList, ctx.messages);
}

void TransmissionsModel::reload(qint64 keep) {
  if (keep <= 0) keep = current_;
  // A list that cannot be read keeps what it showed, and the clerk is told.
  if (!transmissions_.select()) {
    tellNotRead(kTransmissionsList, transmissions_);
    return;
  }
  qint64 next = 0;
  if (keep > 0 && transmissionRow(keep) >= 0)
    next = keep;
  else if (transmissions_.rowCount() > 0)
    next = transmissionId(0);
  const qint64 shown = current_;
  current_ = -1;  // read the documents again
  if (!setCurrentTransmission(next)) current_ = shown;
}

bool TransmissionsModel::setCurrentTransmission(qint64 idTrasm) {
  if (idTrasm != 0 && transmissionRow(idTrasm) < 0) return false;
  if (idTrasm == current_) return true;
  edits_.postEdits();
  const QString shown = details_.filter();
  // The key is ours (read from the archive), never typed text.
  details_.setFilter(idTrasm > 0 ? QStringLiteral("ID_TRASM = %1").arg(idTrasm) : QStringLiteral("0 = 1"));
  if (!details_.select()) {
    details_.setFilter(shown);
    tellNotRead(kDetailsList, details_);
    return false;
  }
  current_ = idTrasm;
  return true;
}

void TransmissionsModel::tellNotRead(const QString& list, const ArchiveListModel& model) {
  if (ctx_.messages) ctx_.messages->error(listNotReadText(list, model.lastError(), model.rowCount()));
}

qint64 TransmissionsModel::transmissionId(int row) const { return transmissions_.keyAt(row); }

// Finding a row may read the list as far as that row: the cache changes, the data does not.
int TransmissionsModel::transmissionRow(qint64 idTrasm) const {
  return const_cast<ArchiveListModel&>(transmissions_).rowOfKey(idTrasm);
}

}  // namespace pelorin
