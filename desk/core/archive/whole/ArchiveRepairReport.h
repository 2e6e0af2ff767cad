#pragma once
// What a repair did to the rows of the archive: for each table it touched, the rows
// it could see before and the rows left after. A repair that ends with fewer rows
// than a table was seen to hold, or with a table whose rows it could not count,
// lost data, and says so.

#include <QList>
#include <QString>
#include <optional>

namespace pelorin {

struct TableRows {
  QString table;
  std::optional<qint64> before;  // nothing: the rows could not be counted (or the table was missing)
  qint64 after = 0;
  bool lost() const { return !before || after < *before; }
};

struct RepairReport {
  QList<TableRows> tables;
  QString keptCopy;  // the damaged archive kept beside the new one, when the archive was rebuilt
  // The rebuilt archive is in use, but the disk did not confirm its name: why, and the
  // data folder whose disk it is.
  QString notRecorded;
  QString dataFolder;
  // What is wrong with the archive as a whole, when that kept the repair from starting:
  // such an archive is not rebuilt table by table (ArchiveWholeCheck).
  QString wholeDamage;

  QList<TableRows> losses() const;
  // One line per table for the program's log.
  QStringList logLines() const;
};

// The clerk's message for a repair that lost rows: which tables, rows before and
// after, the copy kept, and the way back through the last backup.
QString repairLossText(const RepairReport& report);
// What the clerk must hear of a repair of `table` that was done: the rows it lost, and
// that the disk did not confirm the rebuilt archive, with the copy kept and what to do.
// Empty when there is nothing to tell.
QString repairWarningText(const QString& table, const RepairReport& report);
// The log line of the repair dialog for one table ("Tabella X: Riparata." when
// nothing was lost and the disk confirmed it).
QString repairLogLine(const QString& table, const RepairReport& report);

}  // namespace pelorin
