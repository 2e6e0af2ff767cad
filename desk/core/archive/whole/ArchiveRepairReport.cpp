/*
 * Turns a RepairReport into text: a log line for each table, the clerk's message about lost rows,
 * the warning after a repair, and the repair dialog's line for one table. Each text finds the lost
 * tables through losses() and words their rows through rowsText. It adds the kept copy and the
 * disk's unconfirmed record when they are set. Messages for the clerk join their lines with '\r'.
 */
#include "desk/core/archive/whole/ArchiveRepairReport.h"

#include <QStringList>

#include "desk/core/archive/ArchiveKeeping.h"

namespace pelorin {

namespace {

QString rowsText(const TableRows& t) {
  // A table whose rows could not be counted before shows "non determinabili". For example, before
  // 120 and after 118 gives "righe prima 120, dopo 118".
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
  if (!notRecorded.isEmpty())
    lines << QStringLiteral("Archivio ricostruito non confermato dal disco: %1").arg(notRecorded);
  return lines;
}

QString repairLossText(const RepairReport& report) {
  QStringList lines{
      QStringLiteral("La riparazione dell'archivio dei dati non ha potuto recuperare tutte le righe:")};
  for (const TableRows& t : report.losses())
    lines << QStringLiteral("- Tabella %1: %2").arg(t.table, rowsText(t));
  if (!report.keptCopy.isEmpty()) lines << keptAsText(kDamagedLabel, report.keptCopy);
  lines << QStringLiteral(
      "I dati persi si possono riprendere dall'ultimo salvataggio con \"Ripristino dati\" del menu Utilità.");
  return lines.join(u'\r');
}

QString repairWarningText(const QString& table, const RepairReport& report) {
  const bool lost = !report.losses().isEmpty();
  // When the disk confirmed the rebuilt archive, only a loss is told; with nothing lost the text
  // is empty, which tellRepair takes as nothing to show.
  if (report.notRecorded.isEmpty()) return lost ? repairLossText(report) : QString();
  QStringList lines;
  if (lost) lines << repairLossText(report);
  lines << QStringLiteral(
               "La tabella %1 è stata riparata e l'archivio ricostruito è in uso, ma il disco non ha "
               "confermato di averlo registrato: %2.")
               .arg(table, report.notRecorded);
  // The loss text already names the kept copy, so it is added here only when nothing was lost.
  if (!lost && !report.keptCopy.isEmpty()) lines << keptAsText(kDamagedLabel, report.keptCopy);
  lines
      << QStringLiteral(
             "Se dopo un'interruzione di corrente la tabella risultasse di nuovo danneggiata, ripararla con "
             "\"Riparazione archivi\" del menu Utilità; se il problema si ripete, far controllare il disco "
             "della cartella dei dati %1.")
             .arg(report.dataFolder);
  return lines.join(u'\r');
}

QString repairLogLine(const QString& table, const RepairReport& report) {
  QString line = QStringLiteral("Tabella ") + table + QStringLiteral(": Riparata.");
  for (const TableRows& t : report.losses()) {
    if (t.table == table)
      line = QStringLiteral("Tabella %1: Riparata con perdita di dati (%2).").arg(table, rowsText(t));
  }
  // If the line is still the plain one after the loop, this table lost nothing, but the clerk
  // still learns that other tables lost rows.
  if (line.endsWith(QLatin1String(": Riparata.")) && !report.losses().isEmpty())
    line = QStringLiteral("Tabella %1: Riparata, ma altre tabelle hanno perso dati.").arg(table);
  if (report.notRecorded.isEmpty()) return line;
  // Drops the final '.' so the clause about the disk continues the same sentence, e.g. "Tabella X:
  // Riparata, ma il disco non ha confermato...".
  line.chop(1);
  return line +
         QStringLiteral(", ma il disco non ha confermato di aver registrato l'archivio ricostruito (%1).")
             .arg(report.notRecorded);
}

}  // namespace pelorin
