#include "desk/core/archive/whole/ArchiveTables.h"

#include "desk/core/archive/ArchiveCheckMark.h"
#include "desk/core/archive/ArchiveDamageWatch.h"
#include "desk/core/archive/ArchiveErrorText.h"
#include "desk/core/archive/ArchiveQuery.h"
#include "desk/core/archive/SchemaScript.h"
#include "desk/core/context/ProgramLog.h"

#include <algorithm>
#include <utility>

namespace pelorin {

namespace {

// The cause follows in the same sentence.
QString notOpenedText(const QString& table) {
  return QStringLiteral("La tabella %1 non può essere aperta: ").arg(table);
}

}  // namespace

const QStringList& ArchiveTables::mainTables() {
  static const QStringList names{QStringLiteral("COMUNI"), QStringLiteral("PACCHETTI"),
                                 QStringLiteral("ORVEL"), QStringLiteral("UIU")};
  return names;
}

QString ArchiveTables::damagedText(const QString& table) {
  return QStringLiteral(
             "Attenzione la Tabella \"%1\" risulta danneggiata\rin modo irreversibile oppure é in uso da un "
             "altro\rUtente. Utilizzare il menu Utilità e la funzione\rRiparazione archivi per "
             "ripristinarla.")
      .arg(table);
}

Outcome ArchiveTables::openTableWithRepair(const QString& table) { return openTable(table, false); }

Outcome ArchiveTables::openTable(const QString& table, bool atStart) {
  // Disconnected, it is connected again where it may be: a stranded archive refuses and
  // says why.
  if (!archive_.isOpen()) {
    if (const Outcome o = archive_.open(); !o) return o;
  }
  if (archive_.kind() == ArchiveKind::Server) return probeServerTable(table, atStart);
  // What the check and the repair meet here, they tell themselves.
  const ArchiveDamageWatch::Expected expected;
  open_.remove(table);
  Sound sound;
  const TableCheck first = checkOrProbe(table, sound);
  if (first.state == TableState::Sound) {
    open_.insert(table, sound);
    return Outcome::success();
  }
  if (first.state == TableState::Unusable) return Outcome::success();

  {
    std::unique_ptr<RepairProgress> wait = waitWindow_ ? waitWindow_() : nullptr;
    RepairReport report;
    const Outcome repaired = repairTable(archive_, table, now(), wait.get(), &report);
    wait.reset();
    if (!repaired) {
      ProgramLog(logFile_).append(QString(repaired.message).split(u'\r'));
      // Damage of the whole archive, and an archive the repair left disconnected (without
      // its side files), are the caller's one message.
      if (!report.wholeDamage.isEmpty() || !archive_.isOpen()) return repaired;
      messages_.information(damagedText(table) + u'\r' + repaired.message);
    } else {
      tellRepair(table, report);
    }
  }

  if (!archive_.isOpen()) {
    if (const Outcome o = archive_.open(); !o) return o;
  }
  const TableCheck again = checkOrProbe(table, sound);
  if (again.state != TableState::Sound)
    return Outcome::failure(notOpenedText(table) + asSentences(again.detail));
  open_.insert(table, sound);
  return Outcome::success();
}

Outcome ArchiveTables::probeServerTable(const QString& table, bool atStart) {
  open_.remove(table);
  ArchiveQuery q(archive_.database());
  if (!q.exec(QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(table))) {
    if (atStart) return Outcome::failure(archiveStartFailure(notOpenedText(table), q.lastError()));
    return Outcome::failure(notOpenedText(table) + asSentences(archiveFailureCause(q.lastError())));
  }
  open_.insert(table, {});
  return Outcome::success();
}

void ArchiveTables::tellRepair(const QString& table, const RepairReport& report) {
  ProgramLog(logFile_).append(report.logLines());
  if (const QString told = repairWarningText(table, report); !told.isEmpty()) messages_.warning(told);
}

TableCheck ArchiveTables::checkOrProbe(const QString& table, Sound& sound) {
  const QDateTime at = now();
  const auto before = archiveFileState(archive_.file());
  const ArchiveCheckMark mark(archive_.file());
  // Found sound with the file as it still is, not long ago: opening it is enough.
  if (before) {
    if (const auto since = mark.vouchesFor(table, *before, at)) {
      const TableCheck probe = probeTable(archive_.database(), table);
      sound = {*since, ArchiveDamageWatch::reports()};
      return probe;
    }
  }
  const TableCheck check = checkTable(archive_.database(), table);
  sound = {at, ArchiveDamageWatch::reports()};
  // Noted only when nothing wrote to the file while it was checked.
  if (check.state == TableState::Sound && before && archiveFileState(archive_.file()) == before)
    ArchiveCheckMark(archive_.file(), logFile_).noteSound(table, *before, at);
  return check;
}

void ArchiveTables::noteSoundOnClose() {
  if (archive_.kind() == ArchiveKind::Server) return;
  QStringList sound;
  QDateTime oldest;
  const quint64 damageSeen = ArchiveDamageWatch::reports();
  for (const QString& table : archiveTableNames()) {
    const auto it = open_.constFind(table);
    // Damage met since the table was found sound may lie in it.
    if (it == open_.constEnd() || it->damageSeen != damageSeen) continue;
    sound << table;
    if (!oldest.isValid() || it->checkedAt < oldest) oldest = it->checkedAt;
  }
  ArchiveCheckMark(archive_.file(), logFile_).noteClosed(sound, oldest);
}

void ArchiveTables::noteSoundAfterCommit(const QStringList& tables) {
  if (!archive_.isOpen() || archive_.kind() == ArchiveKind::Server) return;
  const auto now = archiveFileState(archive_.file());
  if (!now) return;
  const quint64 damageSeen = ArchiveDamageWatch::reports();
  QList<std::pair<QDateTime, QString>> sound;
  for (const QString& table : tables) {
    const auto it = open_.constFind(table);
    if (it != open_.constEnd() && it->damageSeen == damageSeen) sound.append({it->checkedAt, table});
  }
  // The note keeps the oldest check it stands on: the oldest goes first.
  std::sort(sound.begin(), sound.end());
  ArchiveCheckMark mark(archive_.file(), logFile_);
  for (const auto& [checkedAt, table] : sound) mark.noteSound(table, *now, checkedAt);
}

Outcome ArchiveTables::openMainTables() {
  for (const QString& table : mainTables()) {
    if (const Outcome o = openTable(table, true); !o) return o;
  }
  return Outcome::success();
}

void ArchiveTables::closeTables() { open_.clear(); }

}  // namespace pelorin
