/*
 * Turns a repair's report into Italian text: log lines for every table with its rows before and
 * after, a message listing only the tables that lost rows, and one line for a single repaired
 * table. Each uses rowsText for the counts and losses() to find the tables that lost rows, in the
 * report's order.
 */
#include "desk/core/archive/ArchiveRepairReport.h"

#include <QFileInfo>
#include <QStringList>

namespace pelorin {

namespace {

// A count before the repair that could not be taken reads as "non determinabili"; after is always
// a number, e.g. "righe prima 12, dopo 10".
QString rowsText(const TableRows& t) {
  const QString before = t.before ? QString::number(*t.before) : QStringLiteral("non determinabili");
  return QStringLiteral("righe prima %1, dopo %2").arg(before).arg(t.after);
}

}  // namespace

QList<TableRows> RepairReport::losses() const {
  QList<TableRows> lost;
  for (const TableRows& t : tables)
    if (t.lost()) lost << t;
  return lost;
}

QStringList RepairReport::logLines() const {
  QStringList lines;
  for (const TableRows& t : tables)
    lines << QStringLiteral("Riparazione tabella %1: %2%3")
                 .arg(t.table, rowsText(t), t.lost() ? QStringLiteral(" (dati persi)") : QString());
  if (!keptCopy.isEmpty()) lines << QStringLiteral("Archivio danneggiato conservato come %1").arg(keptCopy);
  return lines;
}

// Lines are joined with '\r', and the kept copy is named by its file name alone.
QString repairLossText(const RepairReport& report) {
  QStringList lines{
      QStringLiteral("La riparazione dell'archivio dei dati non ha potuto recuperare tutte le righe:")};
  for (const TableRows& t : report.losses())
    lines << QStringLiteral("- Tabella %1: %2").arg(t.table, rowsText(t));
  if (!report.keptCopy.isEmpty())
    lines << QStringLiteral("L'archivio danneggiato è stato conservato come %1.")
                 .arg(QFileInfo(report.keptCopy).fileName());
  lines << QStringLiteral(
      "I dati persi si possono riprendere dall'ultimo salvataggio con \"Ripristino dati\" del menu Utilità.");
  return lines.join(u'\r');
}

// The asked table's own loss wins, then any other table's loss; with none, it reads as simply
// repaired.
QString repairLogLine(const QString& table, const RepairReport& report) {
  for (const TableRows& t : report.losses()) {
    if (t.table == table)
      return QStringLiteral("Tabella %1: Riparata con perdita di dati (%2).").arg(table, rowsText(t));
  }
  if (!report.losses().isEmpty())
    return QStringLiteral("Tabella %1: Riparata, ma altre tabelle hanno perso dati.").arg(table);
  return QStringLiteral("Tabella ") + table + QStringLiteral(": Riparata.");
}

}  // namespace pelorin
