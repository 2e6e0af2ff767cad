#pragma once
// "Riparazione archivi": the user picks tables of the archive and has them repaired
// one by one with the repair used on open, one log line per table (a failure's cause
// below it). The archive is disconnected while the dialog is open (ArchiveOffline);
// each repair connects it for its own time only.

#include <QList>
#include <QString>
#include <QStringList>

#include "desk/core/archive/Archive.h"
#include "desk/core/archive/whole/ArchiveRepair.h"
#include "desk/core/context/ProgramClock.h"

namespace pelorin {

class TableRepair {
 public:
  explicit TableRepair(Archive& archive) : archive_(archive) {}

  // The archive's tables in alphabetical order. When the archive cannot be read
  // at all, the tables of the installation, so that they can still be repaired.
  QStringList tables();

  // Repairs one table; the log line of the outcome: "Tabella X: Riparata." only when
  // no row was lost, the rows before and after when some were; a failure's line is
  // followed by its cause. An archive damaged or empty as a whole is not repaired: the
  // line says so (lastReport().wholeDamage). Once the archive is stranded
  // (ArchiveStranded.h) no table is repaired: the archive refuses to open, and says why.
  QString repair(const QString& table, RepairProgress* progress);
  // After a repair refused for damage of the whole archive: a copy of the damaged file
  // is kept beside it, dated by the clock, and the question that offers the restore (as
  // at start) names it and the newest backup in `backupFolder`.
  QString restoreQuestion(const QString& backupFolder);
  // What the last repair did to the rows (nothing when it failed).
  const RepairReport& lastReport() const { return last_; }
  // Why the last repair failed, as the clerk reads it in a box; empty when it did not.
  const QString& lastFailure() const { return failure_; }
  // Every repair is written into this log too.
  void setLogFile(const QString& file) { logFile_ = file; }
  // "Now", for the name of a kept copy.
  void setClock(ProgramClock clock) { clock_ = std::move(clock); }

 private:
  Archive& archive_;
  RepairReport last_;
  QString failure_;
  QString logFile_;
  ProgramClock clock_;
};

// The dialog's two lists: the tables available (kept sorted) and the tables to
// repair (in the order they arrive). Moves take the selected rows of one list from
// the last to the first, so they arrive in the other list bottom row first.
class RepairSelection {
 public:
  void setAvailable(QStringList tables);
  const QStringList& available() const { return available_; }
  const QStringList& toRepair() const { return toRepair_; }

  // Each returns the row of its list to select afterwards (-1 when the list is empty).
  int include(const QList<int>& selectedRows);
  int exclude(const QList<int>& selectedRows);
  int includeAll();
  int excludeAll();

  // The row to select in a list of `count` rows after a move that began at `row`.
  static int reselectRow(int row, int count);

 private:
  static int move(QStringList& from, QStringList& to, const QList<int>& selectedRows);
  QStringList available_;
  QStringList toRepair_;
};

}  // namespace pelorin
