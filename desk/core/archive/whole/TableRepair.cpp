/*
 * Lists the archive's tables, repairs one table at a time and keeps the dialog's two lists of
 * tables. Each `TableRepair` call opens the archive only if it was closed and closes it again
 * afterwards, so the archive's open state is the same after the call as before it. `repair` stores
 * its report in `last_` and logs each outcome. After a repair refused for whole-archive damage,
 * `restoreQuestion` uses the `wholeDamage` that `repair` kept. `RepairSelection` moves selected
 * rows between the sorted available list and the to-repair list.
 */
#include "desk/core/archive/whole/TableRepair.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

#include "desk/core/archive/ArchiveDamageWatch.h"
#include "desk/core/archive/SchemaScript.h"
#include "desk/core/archive/whole/ArchiveWholeCheck.h"
#include "desk/core/context/ProgramLog.h"

namespace pelorin {

QStringList TableRepair::tables() {
  const ArchiveDamageWatch::Expected expected;
  const bool wasOpen = archive_.isOpen();
  QStringList names;
  bool read = false;
  if (archive_.open()) {
    QSqlQuery q(archive_.database());
    if (q.exec(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'"))) {
      while (q.next()) names << q.value(0).toString();
      read = !q.lastError().isValid();
    }
  }
  if (!wasOpen) archive_.close();
  // A failed query or an empty result falls back to the installation's table names, so an
  // unreadable archive still offers every table to repair.
  if (!read || names.isEmpty()) names = archiveTableNames();
  names.sort(Qt::CaseInsensitive);
  return names;
}

QString TableRepair::repair(const QString& table, RepairProgress* progress) {
  const bool wasOpen = archive_.isOpen();
  const Outcome repaired = repairTable(archive_, table, clock_.now(), progress, &last_);
  if (!wasOpen) archive_.close();
  failure_ = repaired ? QString() : repaired.message;
  if (!repaired) ProgramLog(logFile_).append(QString(repaired.message).split(u'\r'));
  // Only `wholeDamage` survives in `last_`, because `restoreQuestion` reads it later; the rest of
  // the failed report is cleared.
  if (!repaired && !last_.wholeDamage.isEmpty()) {
    const QString whole = last_.wholeDamage;
    last_ = {};
    last_.wholeDamage = whole;
    return QStringLiteral("Tabella %1: non riparata, l'archivio dei dati è danneggiato o vuoto (%2).")
        .arg(table, whole);
  }
  if (!repaired) {
    last_ = {};
    // The cause follows, on lines of its own; the line names the table already.
    QString cause = repaired.message;
    if (const QString heading = repairFailedHeading(table) + u'\r'; cause.startsWith(heading))
      cause.remove(0, heading.size());
    return QStringLiteral("Tabella ") + table + QStringLiteral(": Errore durante la riparazione.\n") +
           cause.replace(u'\r', u'\n');
  }
  ProgramLog(logFile_).append(last_.logLines());
  return repairLogLine(table, last_);
}

QString TableRepair::restoreQuestion(const QString& backupFolder) {
  QString why;
  const QString kept = keepDamagedCopy(archive_.file(), clock_.now(), why);
  ProgramLog(logFile_).append(
      {QStringLiteral("Archivio danneggiato alla riparazione: %1").arg(last_.wholeDamage),
       kept.isEmpty() ? QStringLiteral("Copia non conservata: %1").arg(why)
                      : QStringLiteral("Copia conservata come %1").arg(kept)});
  // Call this only after `repair` has left `wholeDamage` set; otherwise the question names no
  // damage.
  return wholeDamageQuestion(archive_.file(), last_.wholeDamage, kept, why, latestBackup(backupFolder));
}

void RepairSelection::setAvailable(QStringList tables) {
  available_ = std::move(tables);
  available_.sort(Qt::CaseInsensitive);
  toRepair_.clear();
}

// The row is clamped into the list. For example, row 5 in 3 rows gives 2, and any row in 0 rows
// gives -1.
int RepairSelection::reselectRow(int row, int count) {
  if (count == 0) return -1;
  return std::clamp(row, 0, count - 1);
}

int RepairSelection::move(QStringList& from, QStringList& to, const QList<int>& selectedRows) {
  QList<int> rows = selectedRows;
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  const int first = rows.isEmpty() ? -1 : rows.first();
  // Rows are taken from highest to lowest so that `takeAt` never shifts a row still to be taken.
  // For rows {1,3}, row 3 moves first, then row 1. Out-of-range rows are skipped, but the lowest
  // selected row is still returned.
  for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
    if (*it < 0 || *it >= from.size()) continue;
    to << from.takeAt(*it);
  }
  return first;
}

int RepairSelection::include(const QList<int>& selectedRows) {
  const int first = move(available_, toRepair_, selectedRows);
  return reselectRow(first, int(available_.size()));
}

int RepairSelection::exclude(const QList<int>& selectedRows) {
  const int first = move(toRepair_, available_, selectedRows);
  // Only `available_` is re-sorted; `toRepair_` keeps the order the rows arrived in.
  available_.sort(Qt::CaseInsensitive);
  return reselectRow(first, int(toRepair_.size()));
}

int RepairSelection::includeAll() {
  toRepair_ << available_;
  available_.clear();
  return -1;
}

int RepairSelection::excludeAll() {
  available_ << toRepair_;
  available_.sort(Qt::CaseInsensitive);
  toRepair_.clear();
  return -1;
}

}  // namespace pelorin
