#pragma once
// Repair of a damaged archive table: first the table's indexes are rebuilt, and those
// the installation's structure gives it but the archive lacks are made again; if the
// table is still damaged, the whole archive is rebuilt by copying every row that
// can still be read into a fresh archive made from the installation's structure.
// The damaged file is kept beside the new one (archivio-danneggiato-<time>.db).

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include "desk/core/archive/Archive.h"
#include "desk/core/archive/whole/ArchiveRepairReport.h"
#include "desk/core/context/Outcome.h"

namespace pelorin {

// The wait window of a repair, as the logic sees it.
class RepairProgress {
 public:
  virtual ~RepairProgress() = default;
  // Called with 0 when the repair starts, then as it goes on, up to 100.
  virtual void progress(const QString& table, int percent) = 0;
};

// The first line of a repair's failure; the cause follows on lines of its own.
QString repairFailedHeading(const QString& table);

// The wait window's line while `table` is repaired.
inline QString repairLabel(const QString& table) {
  return QStringLiteral(" Riparazione Tabella ") + table + QStringLiteral("...");
}

// How a table fared in its check on open.
enum class TableState {
  Sound,     // readable and consistent
  Damaged,   // damaged, unreadable or not a database: worth a repair
  Unusable,  // any other error of the database (missing table, locked...)
};

struct TableCheck {
  TableState state = TableState::Sound;
  QString detail;  // the database's own text, when not sound
};

// Checks one table and its indexes (structure and readability).
TableCheck checkTable(const QSqlDatabase& db, const QString& table);
// Only opens one table: reads its first row, so a missing table, a lock held by
// another program or a damaged first page shows as the check would show it.
TableCheck probeTable(const QSqlDatabase& db, const QString& table);

// The most rows `table` can be seen to hold: counted through the table and through
// each of its indexes, so a spoilt data page does not hide rows an index still
// knows. Nothing when no count can be made (or the table is missing).
std::optional<qint64> countRows(const QSqlDatabase& db, const QString& table);

// Repairs `table` of the open archive. Takes the archive for itself while it works;
// a failure (e.g. another program holds the archive, or nothing can be read) leaves the
// archive file as it was. A rebuilt archive that the disk did not confirm is in use all
// the same: the repair succeeds, `report` says so (notRecorded). The archive is
// connected again afterwards, unless a side file moved aside could not be put back
// beside it: the archive is then stranded (ArchiveStranded.h), and no repair opens it
// again in this run (Archive::open refuses it). `now` dates the damaged copy kept.
// `report`, when given, receives the rows of each table before and after. An archive
// damaged or empty as a whole is refused, `report` saying why (wholeDamage).
// An archive on a server is never repaired: the refusal says there is nothing to repair.
Outcome repairTable(Archive& archive, const QString& table, const QDateTime& now, RepairProgress* progress,
                    RepairReport* report = nullptr);

// The clerk's words for a repair asked of `archive` on a server: its tables are the
// server's to keep whole, there is nothing to repair.
QString serverRepairRefusal(const Archive& archive);

}  // namespace pelorin
