#pragma once
// "Attendere prego ...": the small window shown while an archive table is repaired.

#include <QDialog>

#include "desk/core/archive/whole/ArchiveRepair.h"

class QLabel;
class QProgressBar;

namespace pelorin {

class WaitWindow : public QDialog, public RepairProgress {
  Q_OBJECT
 public:
  explicit WaitWindow(QWidget* parent = nullptr);
  void progress(const QString& table, int percent) override;
  // It goes when the repair ends, never on Escape: it has no "Annulla".
  void reject() override {}

 private:
  QLabel* labInfo_;
  QProgressBar* gauge_;
};

}  // namespace pelorin
