/*
 * Opens archive tables, repairing a damaged table once and checking it again, and keeps the set of
 * tables found sound in open_. checkOrProbe skips the full check when ArchiveCheckMark vouches for
 * the table at the file's current state. It notes a sound result only when the file was unchanged
 * during the check. noteSoundOnClose writes the open tables to that mark, so a later start can
 * probe instead of check.
 */
#include "desk/core/ArchiveTables.h"

#include "desk/core/ArchiveCheckMark.h"

namespace pelorin {

const QStringList& ArchiveTables::mainTables() {
  static const QStringList names{QStringLiteral("COMUNI"), QStringLiteral("PACCHETTI"), QStringLiteral("ORVEL"),
                                 QStringLiteral("UIU")};
  return names;
}

QString ArchiveTables::damagedText(const QString& table) {
  return QStringLiteral(
             "Attenzione la Tabella \"%1\" risulta danneggiata\rin modo irreversibile oppure é in uso da un "
             "altro\rUtente. Utilizzare il menu Utilità e la funzione\rRiparazione archivi per ripristinarla.")
      .arg(table);
}

Outcome ArchiveTables::openTableWithRepair(const QString& table) {
  if (!archive_.isOpen())
    return Outcome::failure(QStringLiteral("Archivio dei dati non collegato: impossibile aprire la tabella %1.").arg(table));
  // The table is removed first, so any failure below leaves it out of open_.
  open_.remove(table);
  const TableCheck first = checkOrProbe(table);
  if (first.state == TableState::Sound) {
    open_.insert(table);
    return Outcome::success();
  }
  // An unusable table counts as success but stays out of open_, with no repair tried.
  if (first.state == TableState::Unusable) return Outcome::success();

  {
    // The wait window lives only while the repair runs and is closed before any message appears.
    std::unique_ptr<RepairProgress> wait = waitWindow_ ? waitWindow_() : nullptr;
    const Outcome repaired = repairTable(archive_, table, wait.get());
    wait.reset();
    // A failed repair is told to the clerk, yet the table is still checked again below.
    if (!repaired) messages_.information(damagedText(table));
  }

  // The repair may leave the archive closed; it is reopened before the second check.
  if (!archive_.isOpen()) {
    if (const Outcome o = archive_.open(); !o) return o;
  }
  const TableCheck again = checkOrProbe(table);
  if (again.state != TableState::Sound)
    return Outcome::failure(QStringLiteral("Impossibile aprire la tabella %1:\r%2").arg(table, again.detail));
  open_.insert(table);
  return Outcome::success();
}

TableCheck ArchiveTables::checkOrProbe(const QString& table) {
  const auto before = archiveFileState(archive_.file());
  const ArchiveCheckMark mark(archive_.file());
  // Found sound with the file as it still is: opening it is enough.
  if (before && mark.vouchesFor(table, *before)) return probeTable(archive_.database(), table);
  const TableCheck check = checkTable(archive_.database(), table);
  // Noted only when nothing wrote to the file while it was checked.
  if (check.state == TableState::Sound && before && archiveFileState(archive_.file()) == before)
    ArchiveCheckMark(archive_.file()).noteSound(table, *before);
  return check;
}

void ArchiveTables::noteSoundOnClose() {
  QStringList sound;
  // Tables are taken in Archive::tableNames order, limited to those in open_.
  for (const QString& table : Archive::tableNames())
    if (open_.contains(table)) sound << table;
  ArchiveCheckMark(archive_.file()).noteClosed(sound);
}

Outcome ArchiveTables::openMainTables() {
  for (const QString& table : mainTables()) {
    if (const Outcome o = openTableWithRepair(table); !o) return o;
  }
  return Outcome::success();
}

// Only forgets the open set; nothing is written to the check mark.
void ArchiveTables::closeTables() { open_.clear(); }

}  // namespace pelorin
