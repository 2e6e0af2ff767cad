#pragma once
// The lists of the transmissions dialog: the transmissions made so far (by date)
// and the documents of the current one. Both are edited in place like the other
// lists of the program.

#include <QObject>
#include <QSqlTableModel>

#include "desk/core/archive/ArchiveListModel.h"
#include "desk/core/archive/EditableTables.h"
#include "desk/core/context/DeskContext.h"

namespace pelorin {

class TransmissionsModel : public QObject {
  Q_OBJECT
 public:
  explicit TransmissionsModel(DeskContext& ctx, QObject* parent = nullptr);

  ArchiveListModel* transmissions() { return &transmissions_; }
  ArchiveListModel* details() { return &details_; }
  // Adding, deleting and posting rows of the two lists.
  EditableTables& edits() { return edits_; }

  // Reads the transmissions again and makes `keep` current when it exists, else
  // the one that was current, else the first. A list that cannot be read keeps what it
  // showed, and the clerk is told (as for every list below).
  void reload(qint64 keep = 0);
  qint64 currentTransmission() const { return current_; }
  // Makes the transmission current and shows its documents (0: none).
  bool setCurrentTransmission(qint64 idTrasm);
  qint64 transmissionId(int row) const;
  int transmissionRow(qint64 idTrasm) const;

 private:
  void tellNotRead(const QString& list, const ArchiveListModel& model);

  DeskContext& ctx_;
  ArchiveListModel transmissions_;
  ArchiveListModel details_;
  EditableTables edits_;
  qint64 current_ = -1;
};

}  // namespace pelorin
